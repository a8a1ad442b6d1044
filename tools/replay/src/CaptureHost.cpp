#include "CaptureHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "AUTIGphNode.h"
#include "AUTIGphObject.h"
#include "QORDialog.h"
#include "QOREditorWindows.h"
#include "QOREvents.h"
#include "QORFrmLayout.h"
#include "QORHostError.h"
#include "QORI2DGeoVisu.h"
#include "QORIDifPort.h"
#include "QORIDifRoute.h"
#include "QORIDifRouteDescription.h"
#include "QORIDifSymbol.h"
#include "QORIFLTypeExpositionInstance.h"
#include "QORIFLTypeInstance.h"
#include "QORIRFLPLMGphHandlerSelection.h"
#include "QORISch2DComponent.h"
#include "QORISch2DPort.h"
#include "QORISch2DRoute.h"
#include "QORISchRepresentedRoutable.h"
#include "QORLinkAgentCapture.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMPortOccurrence.h"
#include "QORViewer.h"
#include "qorsim/QORSimAutoRoutePreview.h"

namespace replay {
namespace {

// What an event object carries, read inline: an indication's point, an
// intersection's, a mouse event's position.
constexpr char const* kEventReads[] = {"QOR2DIndication::GetPoint", "QORGraphicElementIntersection::GetPoint",
                                       "QORMouseEvent::GetPosition"};

// The recorded calls that no host body answers, for what they read is the
// published headers' own (a class's name, a kind test of an object of the
// host's, an event's position inline in its class): a stand-in holds it
// from the start or answers it itself, and the record is passed over when
// the agent asks for the next one.
constexpr std::string_view kReadInline[] = {"ClassName", "QORBaseUnknown::IsAKindOf", "QOR2DIndication::GetPoint",
                                            "QORGraphicElementIntersection::GetPoint", "QORMouseEvent::GetPosition"};

// Compares whole names, so a service must be spelt exactly as in the table to be passed over.
bool ReadInline(std::string_view service) {
  for (std::string_view const name : kReadInline) {
    if (name == service) return true;
  }
  return false;
}

// A missing value reads as 0, so a short answer never indexes past the end.
double NumberAt(std::vector<double> const& values, std::size_t index) {
  return index < values.size() ? values[index] : 0.0;
}

}  // namespace

// One object the capture names: every interface and class the agent reaches
// of a host object, each operation answered from the capture. Its reference
// count is kept but never ends it: the host gives it out under conventions
// it cannot know, and the replay ends every stand-in itself.
class CaptureStandIn final : public QORSimAutoRoutePreview,
                             public QORFrmWindow,
                             public QORCommand,
                             public QORNotification,
                             public QORPathElement,
                             public QORViewer,
                             public QORViewObject,
                             public QOR2DIndication,
                             public QORGraphicElementIntersection,
                             public QORMouseEvent,
                             public QORRFLPLMInstanceOccurrence,
                             public QORRFLPLMPortOccurrence,
                             public QORIFLTypeExpositionInstance,
                             public QORIFLTypeInstance,
                             public QORISch2DEditorWindow,
                             public QORIFLEditorWindow,
                             public AUTIGphNode,
                             public AUTIGphObject,
                             public QORI2DGeoVisu,
                             public QORIDifPort,
                             public QORIDifRoute,
                             public QORIDifRouteDescription,
                             public QORIDifSymbol,
                             public QORIRFLPLMGphHandlerSelection,
                             public QORISch2DComponent,
                             public QORISch2DPort,
                             public QORISch2DRoute,
                             public QORISchRepresentedRoutable {
 public:
  // `points` the positions it carries as an event object: as an
  // indication, an intersection, a mouse event.
  CaptureStandIn(CaptureHost const& host, std::uint32_t id, std::vector<double> const (&points)[3])
      : QOR2DIndication(PointOf(points[0])),
        QORGraphicElementIntersection(PointOf3(points[1])),
        QORMouseEvent(PointOf2f(points[2])),
        _host(host),
        _id(id) {}

  // Whether it carries `points` where they are given.
  bool Carries(std::vector<double> const (&points)[3]) const {
    // An empty list means nothing was recorded for that kind of read and matches any position. A
    // list of another length than the held point never matches.
    auto const same = [](std::vector<double> const& given, std::initializer_list<double> held) {
      if (given.empty()) return true;
      if (given.size() != held.size()) return false;
      // The same values, -0 apart from 0 and NaN equal to NaN, as recorded.
      return std::equal(given.begin(), given.end(), held.begin(),
                        [](double a, double b) { return CaptureValue::Of(a) == CaptureValue::Of(b); });
    };
    QORMathPoint2D const& indication = QOR2DIndication::GetPoint();
    QORMathPoint const& intersection = QORGraphicElementIntersection::GetPoint();
    QORMathPoint2Df const& mouse = GetPosition();
    return same(points[0], {indication.GetX(), indication.GetY()}) &&
           same(points[1], {intersection.GetX(), intersection.GetY(), intersection.GetZ()}) &&
           same(points[2], {static_cast<double>(mouse.x), static_cast<double>(mouse.y)});
  }

  // The replay's end of a stand-in, whatever its count: no Release ends one.
  static void End(CaptureStandIn* standIn) { delete standIn; }
  ~CaptureStandIn() override = default;

  std::uint32_t Id() const noexcept { return _id; }

  // --- identity ---------------------------------------------------------
  unsigned long AddRef() override { return ++_references; }
  unsigned long Release() override { return _references > 0 ? --_references : 0; }

  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("QueryInterface");
    QORSimFaults::Inside const inside;
    if (!answer) {
      // The host's own question, or the tool's: what the capture says the
      // object offers.
      char const* name = InterfaceName(iid);
      // The name is null for an id outside the Faces list; testing it first also keeps a null from
      // becoming the std::string that AnsweredYes takes.
      if (name == nullptr || !_host.AnsweredYes("QueryInterface", _id, name)) return E_NOINTERFACE;
      *out = Offer(this, iid);
      return S_OK;
    }
    QORBaseUnknown* const given = answer->objects.empty() ? nullptr : answer->objects.front();
    auto* const standIn = dynamic_cast<CaptureStandIn*>(given);
    // The recorded status is returned even when no pointer could be offered, so the agent sees the
    // status the capture holds.
    if (standIn != nullptr) *out = Offer(standIn, iid);
    return answer->status;
  }
  HRESULT QueryInterface(char const* interfaceName, void** out) override {
    if (interfaceName == nullptr) return E_INVALIDARG;
    return QueryInterface(QORMakeGuid(interfaceName), out);
  }

  QORMetaClass* GetMetaObject() const override { return QORBaseUnknown::MetaObject(); }
  char const* IsA() const override { return "(an object of the capture)"; }
  int IsAKindOf(char const* className) const override {
    // The recorded number is the result when the call is answered. Otherwise a yes recorded
    // anywhere in the capture for this object and class name gives 1, and its absence gives 0.
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("QORBaseUnknown::IsAKindOf");
    QORSimFaults::Inside const inside;
    if (!answer) return className != nullptr && _host.AnsweredYes("QORBaseUnknown::IsAKindOf", _id, className) ? 1 : 0;
    return static_cast<int>(NumberAt(answer->values, 0));
  }
  QORBaseUnknown* GetImpl(int /*which*/) const override {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("GetImpl");
    // Without an answer the object is its own implementation; the cast is needed because the
    // method is const and its result is not.
    if (!answer) return const_cast<CaptureStandIn*>(this);
    return FirstObject(*answer);
  }

  // --- the dialog framework ------------------------------------------------
  QORBaseUnknown* SendObject(char const* /*className*/, QORNotification* /*notification*/) override {
    return Given<QORBaseUnknown>("SendObject");
  }
  void InitToLeafElement() override { static_cast<void>(QORSimFaults::Ask("InitToLeafElement")); }
  QORBaseUnknown* NextFatherElement() override { return Borrowed<QORBaseUnknown>("NextFatherElement"); }
  QORPathElement* GetSubPath(char const* /*className*/) override { return Given<QORPathElement>("GetSubPath"); }

  // --- windows, viewers, view objects --------------------------------------
  QORViewer* GetViewer() const override { return Borrowed<QORViewer>("GetViewer"); }
  void GetGraphicSize(float* width, float* height) const override {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("GetGraphicSize");
    // With no answer both outputs keep what the caller put there, and a null pointer is skipped.
    if (!answer) return;
    if (width != nullptr) *width = static_cast<float>(NumberAt(answer->values, 0));
    if (height != nullptr) *height = static_cast<float>(NumberAt(answer->values, 1));
  }
  float GetMMInSupportUnit() const override { return ValueOf<float>("GetMMInSupportUnit"); }
  QORSupport const& GetSupport() const override {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("GetSupport");
    // The scale is stored in a mutable member because the method is const and returns a reference.
    // A later call changes what an earlier reference shows, and a call without an answer leaves
    // the last scale in place.
    if (answer) _support.SetSupportScale(static_cast<float>(NumberAt(answer->values, 0)));
    return _support;
  }
  void PointerToModel(float /*pointerX*/, float /*pointerY*/, QORMathPointf& nearPoint, QORMathPointf& farPoint,
                      float /*width*/, float /*height*/, float /*mmInSupportUnit*/,
                      float /*supportScale*/) const override {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("PointerToModel");
    if (!answer) return;
    // The six recorded numbers are the near point's three coordinates followed by the far point's.
    // The pointer position and the sizes passed in play no part in the result.
    std::vector<double> const& v = answer->values;
    nearPoint = QORMathPointf{static_cast<float>(NumberAt(v, 0)), static_cast<float>(NumberAt(v, 1)),
                              static_cast<float>(NumberAt(v, 2))};
    farPoint = QORMathPointf{static_cast<float>(NumberAt(v, 3)), static_cast<float>(NumberAt(v, 4)),
                             static_cast<float>(NumberAt(v, 5))};
  }
  HRESULT GetViewObject(QORViewObject** viewObject) override { return StatusWithObject("GetViewObject", viewObject); }
  QORViewObject* GetViewObject() override { return Borrowed<QORViewObject>("QORIFLEditorWindow::GetViewObject"); }
  HRESULT RegisterAutoRoutingPreview(QORAutoRoutePreview** slot, unsigned char /*show*/) override {
    return StatusWithObject("RegisterAutoRoutingPreview", slot);
  }
  HRESULT UnregisterAutoRoutingPreview() noexcept override { return StatusOnly("UnregisterAutoRoutingPreview"); }

  // --- diagram and schematic objects ---------------------------------------
  HRESULT GetAnchorPoint(int /*connector*/, int /*which*/, float& x, float& y) override {
    return Status("GetAnchorPoint", x, y);
  }
  HRESULT GetAnchorDirection(int /*connector*/, std::uint32_t& direction) override {
    return Status("GetAnchorDirection", direction);
  }
  int IsABox() override { return ValueOf<int>("IsABox"); }
  float GetWidth() override { return ValueOf<float>("GetWidth"); }
  float GetHeight() override { return ValueOf<float>("GetHeight"); }
  HRESULT GetExtent(float& xMin, float& xMax, float& yMin, float& yMax) override {
    return Status("GetExtent", xMin, xMax, yMin, yMax);
  }
  QORBaseUnknown* GetRep() override { return Borrowed<QORBaseUnknown>("GetRep"); }
  HRESULT GetConnections(QORListValQORBaseUnknown_var& connections) override {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("GetConnections");
    QORSimFaults::Inside const inside;
    if (!answer) return E_FAIL;
    CaptureCall const* call = _host.Current();
    // When the first output is not a list, the caller's collection is left as it was and the
    // recorded status is still returned.
    if (call != nullptr && !call->out.empty() && call->out[0].kind == CaptureValue::Kind::List) {
      connections.RemoveAll();
      for (CaptureValue const& element : call->out[0].list) {
        connections.Append(QORBaseUnknown_var(_host.Object(element.object)));
      }
    }
    return answer->status;
  }
  int GetNumberOfPoints() override { return ValueOf<int>("QORIDifRoute::GetNumberOfPoints"); }
  int GetKind() override { return ValueOf<int>("GetKind"); }
  HRESULT GetCoordinates(QORRawColldouble& coordinates) override { return Status("GetCoordinates", coordinates); }
  char const* GetSymbolName() override { return ""; }
  char const* GetRoutableKind() override { return ""; }
  HRESULT GetSelectedObject(QORBaseUnknown** object) override { return StatusWithObject("GetSelectedObject", object); }
  HRESULT GetDifSymbol(QORIDifSymbol** symbol) override { return StatusWithObject("GetDifSymbol", symbol); }
  HRESULT GetDifPort(QORIDifPort** port) override { return StatusWithObject("GetDifPort", port); }
  HRESULT GetDifRoute(QORIDifRoute** route) override { return StatusWithObject("GetDifRoute", route); }
  HRESULT GetSymbol(QORBaseUnknown_var& symbol) override {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask("GetSymbol");
    if (!answer) return E_FAIL;
    // The symbol is replaced whatever the recorded status is, with null when the answer holds no
    // object.
    symbol = QORBaseUnknown_var(FirstObject(*answer));
    return answer->status;
  }

 private:
  static QORMathPoint2D PointOf(std::vector<double> const& v) { return QORMathPoint2D(NumberAt(v, 0), NumberAt(v, 1)); }
  static QORMathPoint PointOf3(std::vector<double> const& v) {
    return QORMathPoint(NumberAt(v, 0), NumberAt(v, 1), NumberAt(v, 2));
  }
  static QORMathPoint2Df PointOf2f(std::vector<double> const& v) {
    return QORMathPoint2Df{static_cast<float>(NumberAt(v, 0)), static_cast<float>(NumberAt(v, 1))};
  }

  // What a stand-in offers under each interface or class id.
  template <class... Faces>
  struct Offers {
    // The pointer must be cast to Face before it becomes a void pointer: with this many bases each
    // one sits at its own offset, and a caller that casts the void pointer back to Face would
    // otherwise reach the wrong part of the object. The first match wins, since a found pointer
    // ends the later tries.
    template <class Face>
    static void Try(void*& found, char const*& name, CaptureStandIn* standIn, QORGuid const& iid) {
      if (found != nullptr || !(iid == Face::InterfaceId())) return;
      found = static_cast<Face*>(standIn);
      name = Face::InterfaceName();
    }
    // The stand-in as `iid`, and the interface's name; null for an id it
    // does not offer.
    static void* Find(CaptureStandIn* standIn, QORGuid const& iid, char const*& name) {
      void* found = nullptr;
      name = nullptr;
      // The common base is tried by itself because it is not in the list of faces.
      Try<QORBaseUnknown>(found, name, standIn, iid);
      (Try<Faces>(found, name, standIn, iid), ...);
      return found;
    }
  };
  using Faces =
      Offers<QORAutoRoutePreview, QORFrmWindow, QORCommand, QORNotification, QORPathElement, QORViewer, QORViewObject,
             QOR2DIndication, QORGraphicElementIntersection, QORMouseEvent, QORRFLPLMInstanceOccurrence,
             QORRFLPLMPortOccurrence, QORIFLTypeExpositionInstance, QORIFLTypeInstance, QORISch2DEditorWindow,
             QORIFLEditorWindow, AUTIGphNode, AUTIGphObject, QORI2DGeoVisu, QORIDifPort, QORIDifRoute,
             QORIDifRouteDescription, QORIDifSymbol, QORIRFLPLMGphHandlerSelection, QORISch2DComponent, QORISch2DPort,
             QORISch2DRoute, QORISchRepresentedRoutable>;
  static void* Offer(CaptureStandIn* standIn, QORGuid const& iid) {
    char const* name = nullptr;
    void* const found = Faces::Find(standIn, iid, name);
    // A reference is added for a pointer that is given out, and none when the id is not offered.
    if (found != nullptr) standIn->AddRef();
    return found;
  }
  char const* InterfaceName(QORGuid const& iid) {
    char const* name = nullptr;
    // Looks up the name alone: the pointer is dropped and no reference is taken.
    static_cast<void>(Faces::Find(this, iid, name));
    return name;
  }

  static QORBaseUnknown* FirstObject(QORSimArmedAnswer const& answer) {
    // The result can be null in two ways: the answer holds no object, or a null was recorded in an
    // object's place.
    return answer.objects.empty() ? nullptr : answer.objects.front();
  }

  template <class T>
  T* Borrowed(char const* service) const {
    // The reference count is left alone, so the caller must not release the result. The cast goes
    // across from the common base to T and gives null for an object that is not a T.
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask(service);
    if (!answer) return nullptr;
    QORBaseUnknown* const object = FirstObject(*answer);
    return object != nullptr ? dynamic_cast<T*>(object) : nullptr;
  }
  // An object handed over with a reference: the stand-in's count takes it.
  template <class T>
  T* Given(char const* service) const {
    T* const object = Borrowed<T>(service);
    if (object != nullptr) object->AddRef();
    return object;
  }

  template <class T>
  T ValueOf(char const* service) const {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask(service);
    // Without an answer the result is T's zero. A recorded number is converted to T, so 2.0 comes
    // back as 2 for an int.
    if (!answer) return T();
    return static_cast<T>(NumberAt(answer->values, 0));
  }

  template <class... Outputs>
  HRESULT Status(char const* service, Outputs&... outputs) const {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask(service);
    if (!answer) return E_FAIL;
    // The fold below runs from left to right, so outputs are assigned in the order they are
    // passed, which must be the order in which the capture lists them. They are assigned before
    // the status is looked at, also when it is a failure.
    qorsim_answer::Values values = qorsim_answer::ValuesOf(*answer);
    (qorsim_answer::Assign(values, outputs), ...);
    return answer->status;
  }
  HRESULT StatusOnly(char const* service) const noexcept {
    // Ask can throw, for a recorded raise or for a parting. The method is noexcept, so an
    // exception that left it would end the program; it becomes a failing status instead.
    try {
      std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask(service);
      return answer ? answer->status : E_FAIL;
    } catch (...) {
      return E_FAIL;  // the host may not raise through it
    }
  }
  template <class T>
  HRESULT StatusWithObject(char const* service, T** out) const {
    std::optional<QORSimArmedAnswer> const answer = QORSimFaults::Ask(service);
    if (!answer) return E_FAIL;
    QORBaseUnknown* const object = FirstObject(*answer);
    // The output is written whatever the status, with a reference added when it is not null. With
    // no answer at all it is left untouched.
    if (out != nullptr) {
      *out = object != nullptr ? dynamic_cast<T*>(object) : nullptr;
      if (*out != nullptr) (*out)->AddRef();
    }
    return answer->status;
  }

  CaptureHost const& _host;
  std::uint32_t _id;
  unsigned long _references = 1;
  mutable QORSupport _support;
};

CaptureHost::CaptureHost(Capture const& capture, std::size_t first, QORLinkAgentCapture const& recorder)
    : _capture(capture), _first(first), _recorder(recorder) {
  // What each object first carries as an event object, in one pass: a
  // search per object would cost the capture's length for each.
  std::map<std::uint32_t, std::vector<double>[3]> carried;
  for (CaptureEvent const& event : capture.events) {
    for (CaptureCall const& call : event.calls) {
      // The index k ties three arrays together: the service in kEventReads, the points kept for
      // it, and the base class that CaptureStandIn builds from them (0 indication, 1 intersection,
      // 2 mouse event).
      for (std::size_t k = 0; k < 3; ++k) {
        if (call.row->name != kEventReads[k] || call.in.empty() || call.in[0].kind != CaptureValue::Kind::Object) {
          continue;
        }
        std::vector<double>& points = carried[call.in[0].object][k];
        // The first recorded position is kept; a later, different one is dealt with by Carrying
        // when the object is handed out again.
        if (!points.empty()) continue;
        for (CaptureValue const& value : call.out) {
          if (value.kind == CaptureValue::Kind::Number) points.push_back(value.number);
        }
      }
    }
  }
  std::vector<double> const none[3];
  auto const add = [this, &carried, &none](CaptureValue const& value) {
    if (value.kind != CaptureValue::Kind::Object || _standIns.count(value.object) != 0) return;
    std::uint32_t const id = value.object;
    auto const found = carried.find(id);
    _standIns.emplace(id, StandIn(new CaptureStandIn(*this, id, found != carried.end() ? found->second : none),
                                  &CaptureStandIn::End));
  };
  auto const addAll = [&add](std::vector<CaptureValue> const& values) {
    for (CaptureValue const& value : values) {
      add(value);
      // One level is enough, as a list in a capture holds no list.
      for (CaptureValue const& element : value.list) add(element);
    }
  };
  for (CaptureEvent const& event : capture.events) {
    addAll(event.arguments);
    addAll(event.result);
    for (CaptureCall const& call : event.calls) {
      addAll(call.in);
      addAll(call.out);
    }
  }
}

CaptureHost::~CaptureHost() = default;

// Gives null for an id the capture does not name. No reference is added; a method that hands one
// over adds it itself.
QORBaseUnknown* CaptureHost::Object(std::uint32_t id) const {
  auto const found = _standIns.find(id);
  return found == _standIns.end() ? nullptr : static_cast<QORBaseUnknown*>(found->second.get());
}

std::string CaptureHost::NameOf(QORBaseUnknown const* object) const {
  auto const* standIn = dynamic_cast<CaptureStandIn const*>(object);
  return standIn != nullptr ? "#" + std::to_string(standIn->Id()) : std::string();
}

std::vector<QORSimAutoRoutePreview*> CaptureHost::AutoRoutePreviews() const {
  std::vector<QORSimAutoRoutePreview*> previews;
  for (auto const& standIn : _standIns) previews.push_back(standIn.second.get());
  return previews;
}

// The search stops at the first matching call even if it recorded no number, so an empty result
// does not prove that the call is absent. Outputs that are not numbers are left out, and positions
// in the result count numbers alone.
std::vector<double> FirstOutputsOf(Capture const& capture, char const* service, std::uint32_t id) {
  for (CaptureEvent const& event : capture.events) {
    for (CaptureCall const& call : event.calls) {
      if (call.row->name != service || call.in.empty() || call.in[0] != CaptureValue::ObjectOf(id)) continue;
      std::vector<double> numbers;
      for (CaptureValue const& value : call.out) {
        if (value.kind == CaptureValue::Kind::Number) numbers.push_back(value.number);
      }
      return numbers;
    }
  }
  return {};
}

std::vector<double> CaptureHost::FirstOutputs(char const* service, std::uint32_t id) const {
  return FirstOutputsOf(_capture, service, id);
}

// Searches the whole capture, apart from the cursor, and one yes is enough: an earlier no for the
// same question does not settle it. An object as first output counts as a yes, and so does a
// number other than 0; a null does not.
bool CaptureHost::AnsweredYes(char const* service, std::uint32_t id, std::string const& text) const {
  for (CaptureEvent const& event : _capture.events) {
    for (CaptureCall const& call : event.calls) {
      if (call.row->name != service || call.in.size() < 2 || call.in[0] != CaptureValue::ObjectOf(id)) continue;
      if (call.in[1].kind != CaptureValue::Kind::Text || call.in[1].text != text || call.out.empty()) continue;
      CaptureValue const& answer = call.out[0];
      if (answer.kind == CaptureValue::Kind::Object) return true;
      if (answer.kind == CaptureValue::Kind::Number && std::not_equal_to<double>{}(answer.number, 0.0)) return true;
    }
  }
  return false;
}

QORSimArmedAnswer CaptureHost::AnswerOf(CaptureCall const& call) const {
  QORSimArmedAnswer answer;
  answer.status = call.row->kind == ServiceKind::Status ? static_cast<HRESULT>(call.status) : S_OK;
  for (std::size_t i = 0; i < call.out.size(); ++i) {
    CaptureValue const& value = call.out[i];
    // Outputs are sorted by kind into separate lists, so each keeps its order among its own kind
    // but loses its place among the others.
    switch (value.kind) {
      case CaptureValue::Kind::Number: answer.values.push_back(value.number); break;
      case CaptureValue::Kind::Object: answer.objects.push_back(Object(value.object)); break;
      case CaptureValue::Kind::Null:
        // Where the table says the output is an object, null keeps its place among the objects. A
        // null in another slot, such as a missing text, adds nothing.
        if (i < call.row->outputs.size() && call.row->outputs[i] == SlotKind::Object) answer.objects.push_back(nullptr);
        break;
      // NaN holds the text's place, so the numbers after it keep their index: the outputs 2, "A",
      // 5 become 2, NaN, 5, and index 2 still reads 5.
      case CaptureValue::Kind::Text: answer.values.push_back(std::numeric_limits<double>::quiet_NaN()); break;
      case CaptureValue::Kind::List: {
        std::vector<double> numbers;
        for (CaptureValue const& element : value.list) {
          if (element.kind == CaptureValue::Kind::Number) numbers.push_back(element.number);
        }
        answer.lists.push_back(std::move(numbers));
        break;
      }
    }
  }
  return answer;
}

std::optional<QORSimArmedAnswer> CaptureHost::Part(char const* service, std::size_t call) {
  // The first parting is kept. Later calls come here again and are refused in the same way without
  // changing what is reported.
  if (!_parting) _parting = CaptureParting{_event, call, service};
  // The event ends at once where the service may raise; a destructor never
  // has a raise made for it.
  ServiceRow const* row = FindHostService(service);
  // A service missing from the table is treated as one that may raise.
  bool const mayRaise = row == nullptr || row->mayRaise;
  if (mayRaise && _capture.events[_event].operation != CaptureOperation::Destroy) {
    throw QORHostError("the replay parted from the capture here");
  }
  return std::nullopt;
}

// The host may release an event object and make the next one at its
// address, which the capture then names by the same id: the object handed
// out now carries what the event's next calls read of it. Where the one
// before carried another position, its stand-in is made again in its place,
// as the host did, so that the replayed agent's record names it alike (the
// agent keeps no event object past its event).
void CaptureHost::Carrying(std::uint32_t id) {
  std::vector<double> points[3];
  std::vector<CaptureCall> const& calls = _capture.events[_event].calls;
  for (std::size_t k = 0; k < 3; ++k) {
    // Answer has already moved the cursor past the call that hands the object out, so the search
    // covers what follows it, to the end of this event. The first read of each kind decides.
    for (std::size_t c = _call; c < calls.size(); ++c) {
      CaptureCall const& read = calls[c];
      if (read.row->name != kEventReads[k] || read.in.empty() || read.in[0] != CaptureValue::ObjectOf(id)) continue;
      for (CaptureValue const& value : read.out) {
        if (value.kind == CaptureValue::Kind::Number) points[k].push_back(value.number);
      }
      break;
    }
  }
  auto const found = _standIns.find(id);
  // A kind that is not read again in this event has no points and so asks for no change.
  if (found == _standIns.end() || found->second->Carries(points)) return;
  CaptureStandIn* const standIn = found->second.get();
  // The same storage is used again, so the map's pointer and the address the agent sees stay
  // valid. The new object starts afresh, with a reference count of 1. A kind with no recorded read
  // from here on now holds 0 in its coordinates.
  standIn->~CaptureStandIn();
  ::new (static_cast<void*>(standIn)) CaptureStandIn(*this, id, points);
}

std::optional<QORSimArmedAnswer> CaptureHost::Answer(char const* service) {
  // Cleared first, so that a call without a recorded answer cannot leave the previous call in
  // Current.
  _current = nullptr;
  // The recorder's count, from 1, tells which event is running. With _first at 2 and five events
  // in the capture, counts 1 to 3 stand for the events at index 2 to 4; 0 or 4 lies outside.
  std::uint64_t const running = _recorder.RecordedEvents();
  // Outside the capture's events (an agent it did not see end, say) the
  // simulated host answers for itself.
  if (running == 0 || running > _capture.events.size() - _first) return std::nullopt;
  // A new event starts at its own first call; calls the agent did not ask for in the event before
  // are dropped here.
  if (running != _running) {
    _running = running;
    _event = _first + static_cast<std::size_t>(running - 1);
    _call = 0;
  }
  if (_parting) return Part(service, _call + 1);
  std::vector<CaptureCall> const& calls = _capture.events[_event].calls;
  while (_call < calls.size() && calls[_call].row->name != service && ReadInline(calls[_call].row->name)) ++_call;
  // Past the event's last recorded call the host answers for itself: the
  // call may be one the agent's record does not hold either (a cleanup
  // after its operation raised), and one it does hold is found when the
  // event is compared.
  if (_call >= calls.size()) return std::nullopt;
  // Services are matched by name and the inputs are not compared here. If the event holds
  // ClassName and then GetViewer, a request for GetViewer passes over the first and matches the
  // second; a request for GetRep parts there, reported as call 2.
  if (calls[_call].row->name != service) return Part(service, _call + 1);
  // The cursor moves on before a recorded raise is thrown, so a call made after the agent has
  // caught the error is matched against the next record.
  CaptureCall const& call = calls[_call++];
  _current = &call;
  if (call.raised) throw QORHostError((std::string("host error raised by ") + service + " (recorded)").c_str());
  // This must happen before the agent receives the object, as it may read the position straight
  // away.
  if (call.row->name == "SendObject" && !call.out.empty() && call.out[0].kind == CaptureValue::Kind::Object) {
    Carrying(call.out[0].object);
  }
  return AnswerOf(call);
}

}  // namespace replay
