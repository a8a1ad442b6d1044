// A host team's first program under a host of its own that does nothing: the
// stub host, where every service fails or answers what a host with nothing
// set would. The agent and both services must keep to their contract even
// so: nothing crashes, nothing leaks, the statuses say what failed, the
// outputs a failure leaves stay as they were, and the host's error passes
// through the library to the caller. Exits non-zero, naming each failed
// check.
//
// It is also the source file of a strict parent project (../parent), so it
// builds with every warning a host team may turn on.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "QORComponent.h"
#include "QORDialog.h"
#include "QOREvents.h"
#include "QORHandle.h"
#include "QORHostError.h"
#include "QORIDifPresentedComponentAccess.h"
#include "QORIDifPresentedObject.h"
#include "QORIVrmObject.h"
#include "QORLinkAgentCapture.h"
#include "QORMetaClass.h"
#include "QORPLMMetaDataFrameModel.h"
#include "QORRFLDifViewServices.h"
#include "QORRFLMetadataFrameServices.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORStubHost.h"
#include "TolvarinModule.h"

namespace {

int failures = 0;

void Check(bool ok, char const* what) {
  if (ok) return;
  std::fprintf(stderr, "stub_host_consumer: FAILED: %s\n", what);
  ++failures;
}

bool Same(double actual, double expected) { return !(actual < expected) && !(actual > expected); }

void CheckPoint(QORMathPoint2D const& actual, double x, double y, char const* what) {
  if (Same(actual.GetX(), x) && Same(actual.GetY(), y)) return;
  std::fprintf(stderr, "stub_host_consumer: FAILED: %s: (%.17g, %.17g), expected (%.17g, %.17g)\n", what, actual.GetX(),
               actual.GetY(), x, y);
  ++failures;
}

// A command whose dialog engine breaks down in the middle of an event: the
// host raises its error from inside the agent's DecodeNotification.
class BrokenCommand : public QORCommand {
 public:
  QORBaseUnknown* SendObject(char const*, QORNotification*) override { ThrowErrorNullVar("QORNotification"); }
};

// A knowledge object of the host team's own, also a diagram element that
// presents nothing: a class of several interfaces, held by a handle of its
// own class.
class KnowledgeObject : public QORComponent<QORIVrmObject, QORIDifPresentedComponentAccess> {
 public:
  HRESULT GetPresentedObject(QORIDifPresentedObject_var& presented) override {
    presented = nullptr;
    return S_OK;
  }
};

void* PointerEvent(QORRFLPLMLinkAgentObject& agent, QORCommand* command, double x, double y,
                   QORPathElement* over = nullptr) {
  agent.PrecheckPath(over);
  QORHandle<QORNotification> notification = QORAdopt(new QORNotification);
  notification->AddEvent(QORAdopt(new QOR2DIndication(QORMathPoint2D(x, y))));
  return agent.DecodeNotification(command, notification.GetPointer());
}

void DriveAgent() {
  auto* agent = new QORRFLPLMLinkAgentObject("", "CreateLink", "Link", 0);
  Check(std::strcmp(agent->IsA(), "QORRFLPLMLinkAgentObject") == 0, "the agent's class name");
  Check(agent->IsAKindOf("QORPathElementAgent") == 1 && agent->IsAKindOf("QORDialogAgent") == 1,
        "the agent's meta-class derives from the host's agent classes");
  Check(agent->IsAKindOf("QORCommand") == 0, "the agent is no command");
  Check(std::strcmp(agent->GetMetaObject()->LibraryName(), "Tolvarin") == 0, "the agent's class lives in Tolvarin");

  // No snapping of any kind; a free origin, added to a preview that holds
  // nothing in this host.
  agent->SetStraightRouteMode(0, 0, 0, 0, QORRFLPLMLinkAgentObject::SnapByDistance, 2.0, 1.0);
  agent->SetOrigin(10.5f, 20.25f, 0, 0, QORBaseUnknown_var(), 1);

  // Over free space the pointer passes through every failing service as it is.
  QORHandle<QORCommand> command = QORAdopt(new QORCommand);
  void* result = PointerEvent(*agent, command.GetPointer(), 45.5, 18.75);
  Check(result == agent->GetDecodeResult(), "DecodeNotification returns the base agent's result");
  Check(agent->GetDecodeCount() == 1, "the base agent handles the notification once");
  CheckPoint(agent->GetLastPointOfRubberBand(), 45.5, 18.75, "the rubber band's end over free space");

  QORListValQORMathPoint2D route;
  route.Append(QORMathPoint2D(-1.0, -2.0));
  agent->GetPointsForOrthoMode(route);
  Check(route.Size() == 1, "a preview without points appends none to the caller's list");

  // The host's error raised inside an event comes out to the caller, and the
  // agent goes on afterwards.
  QORHandle<BrokenCommand> broken = QORAdopt(new BrokenCommand);
  bool caught = false;
  try {
    PointerEvent(*agent, broken.GetPointer(), 60.25, 30.5);
  } catch (QORHostError const& error) {
    caught = std::strstr(error.what(), "QORNotification") != nullptr;
  }
  Check(caught, "the host's error passes through DecodeNotification");
  result = PointerEvent(*agent, command.GetPointer(), 70.5, 18.75);
  Check(result == agent->GetDecodeResult() && agent->GetDecodeCount() == 2, "the agent goes on after the error");
  CheckPoint(agent->GetLastPointOfRubberBand(), 70.5, 18.75, "the rubber band's end after the error");

  Check(QORSucceeded(agent->ResetAgent()), "ResetAgent makes a new preview");
  Check(QORSucceeded(agent->UpdateRepresentedRoute(nullptr)), "UpdateRepresentedRoute takes no route");
  Check(agent->Release() == 0, "the creator's reference is the last one");
}

// A gesture recorded under this host: the capture holds what the stub
// answered, failing statuses and the host's error included.
void RecordGesture() {
  QORLinkAgentCapture capture(16);
  QORRFLPLMLinkAgentObject* agent = nullptr;
  {
    QORLinkAgentCapture::Recording const recording(capture);
    agent = new QORRFLPLMLinkAgentObject("", "CreateLink", "Link", 0);
  }
  agent->SetOrigin(10.5f, 20.25f, 0, 0, QORBaseUnknown_var(), 1);
  QORHandle<QORCommand> command = QORAdopt(new QORCommand);
  PointerEvent(*agent, command.GetPointer(), 45.5, 18.75);
  QORHandle<BrokenCommand> broken = QORAdopt(new BrokenCommand);
  try {
    PointerEvent(*agent, broken.GetPointer(), 60.25, 30.5);
  } catch (QORHostError const&) {
    // recorded; nothing more to do here
  }
  agent->Release();
  std::string text;
  auto const append = [](char const* piece, std::size_t size, void* into) {
    static_cast<std::string*>(into)->append(piece, size);
  };
  Check(capture.WriteJsonLines(append, &text) == S_OK, "the capture is written");
  Check(capture.RecordedEvents() == 7, "construction, origin, two picks, two events and the destruction");
  Check(text.find("{\"service\":\"GetViewPosition\",\"in\":[null],\"out\":[0,0],\"status\":-2147467259}") !=
            std::string::npos,
        "the stub's failing view position is recorded with its status");
  Check(text.find("{\"service\":\"SendObject\",\"in\":[{\"object\":") != std::string::npos &&
            text.find("\"QOR2DIndication\"],\"out\":[],\"raised\":true}") != std::string::npos,
        "the host's error raised through SendObject is recorded on the call");
}

// What the agent handed back, one JSON line per public call, in the words
// of tolvarin-replay's trace ("op", "result"), each number with the digits
// that read back as the same double.
class Results {
 public:
  void Point(char const* op, QORMathPoint2D const& point) {
    _text += std::string("{\"op\":\"") + op + "\",\"result\":{\"point\":" + Pair(point) + "}}\n";
  }
  void Points(QORListValQORMathPoint2D const& points) {
    std::string list;
    for (int i = 1; i <= points.Size(); ++i) list += (list.empty() ? "" : ",") + Pair(points[i]);
    _text += "{\"op\":\"getPointsForOrthoMode\",\"result\":{\"points\":[" + list + "]}}\n";
  }
  void Status(char const* op, HRESULT status) {
    _text += std::string("{\"op\":\"") + op + "\",\"result\":{\"status\":" + StatusText(status) + "}}\n";
  }
  void Pointer(bool raised) {
    _text += std::string("{\"op\":\"pointer\",\"raised\":") + (raised ? "true" : "false") + "}\n";
  }
  void Plain(char const* op) { _text += std::string("{\"op\":\"") + op + "\"}\n"; }
  std::string const& Text() const { return _text; }

 private:
  static std::string Pair(QORMathPoint2D const& point) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "[%.17g,%.17g]", point.GetX(), point.GetY());
    return buffer;
  }
  // A status by its name, as the trace names the usual ones.
  static std::string StatusText(HRESULT status) {
    switch (status) {
      case S_OK: return "\"S_OK\"";
      case S_FALSE: return "\"S_FALSE\"";
      case E_FAIL: return "\"E_FAIL\"";
      case E_INVALIDARG: return "\"E_INVALIDARG\"";
      case E_OUTOFMEMORY: return "\"E_OUTOFMEMORY\"";
      default: return std::to_string(status);
    }
  }
  std::string _text;
};

bool WriteFile(std::string const& path, std::string const& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool const written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// A gesture of every kind of public call that answers something, recorded whole
// under this host, for tolvarin-replay to replay elsewhere: the capture goes
// to <directory>/capture.jsonl, what the agent answered here to
// <directory>/results.jsonl, which the replay's trace must give again.
void WriteReplayableGesture(std::string const& directory) {
  QORLinkAgentCapture capture;
  Results results;
  QORRFLPLMLinkAgentObject* agent = nullptr;
  {
    QORLinkAgentCapture::Recording const recording(capture);
    agent = new QORRFLPLMLinkAgentObject("", "CreateLink", "Link", 0);
  }
  results.Plain("construct");
  agent->SetStraightRouteMode(0, 1, 30, 1, QORRFLPLMLinkAgentObject::SnapByAngle, 3.5, 1.25);
  results.Plain("setStraightRouteMode");
  agent->SetOrigin(10.5f, 20.25f, 0, 0, QORBaseUnknown_var(), 1);
  results.Plain("setOrigin");
  // The pointer over an object of the host's that the agent knows nothing of.
  QORHandle<QORPathElement> over = QORAdopt(new QORPathElement);
  over->AddElement(QORAdopt(new QORBaseUnknown));
  QORHandle<QORCommand> command = QORAdopt(new QORCommand);
  PointerEvent(*agent, command.GetPointer(), 45.5, 18.75, over.GetPointer());
  results.Pointer(false);
  results.Point("getLastPointOfRubberBand", agent->GetLastPointOfRubberBand());
  // The caller's list as the agent hands it back: this host's preview keeps
  // no points to add.
  QORListValQORMathPoint2D route;
  route.Append(QORMathPoint2D(-1.0, -2.5));
  agent->GetPointsForOrthoMode(route);
  results.Points(route);
  QORHandle<BrokenCommand> broken = QORAdopt(new BrokenCommand);
  bool raised = false;
  try {
    PointerEvent(*agent, broken.GetPointer(), 60.25, 30.5, over.GetPointer());
  } catch (QORHostError const&) {
    raised = true;
  }
  results.Pointer(raised);
  PointerEvent(*agent, command.GetPointer(), 70.125, -18.375, over.GetPointer());
  results.Pointer(false);
  results.Point("getLastPointOfRubberBand", agent->GetLastPointOfRubberBand());
  agent->ModifyLastPointOfRubberBand(QORMathPoint2D(71.25, 1e-3));
  results.Plain("modifyLastPointOfRubberBand");
  results.Point("getLastPointOfRubberBand", agent->GetLastPointOfRubberBand());
  // A new preview, which this host is free to make where the last one was.
  results.Status("resetAgent", agent->ResetAgent());
  results.Point("getLastPointOfRubberBand", agent->GetLastPointOfRubberBand());
  results.Status("updateRepresentedRoute", agent->UpdateRepresentedRoute(nullptr));
  agent->Release();
  results.Plain("destroy");
  Check(capture.WriteJsonLines((directory + "/capture.jsonl").c_str()) == S_OK, "the gesture's capture is written");
  Check(WriteFile(directory + "/results.jsonl", results.Text()), "the gesture's results are written");
}

void UseServices() {
  // Nothing presented, nothing owned: failures that leave the outputs alone.
  QORBaseUnknown_var const keep = QORAdopt(new QORBaseUnknown);
  QORBaseUnknown_var const view = QORAdopt(new QORBaseUnknown);
  for (QORBaseUnknown_var const& asked : {NULL_var, view}) {
    QORBaseUnknown_var context = keep;
    Check(QORFailed(QORRFLDifViewServices::GetViewContext(asked, context)) && context == keep,
          "GetViewContext fails and leaves the context");
    QORBaseUnknown_var owner = keep;
    Check(QORFailed(QORRFLDifViewServices::GetViewOwner(asked, owner)) && owner == keep,
          "GetViewOwner fails and leaves the owner");
  }

  // A frame model whose every list and lookup fails.
  QORHandle<QORPLMMetaDataFrameModel> const model = QORAdopt(new QORPLMMetaDataFrameModel);
  QORListValQORIVrmParm_var first;
  QORListValQORIVrmParm_var second;
  QORRFLMetadataFrameServices::GetVrmParameters(model.GetPointer(), first, second);
  Check(first.Size() == 0 && second.Size() == 0, "no parameter comes from a model that lists nothing");
  QORUnicodeString text("as it was");
  Check(QORRFLMetadataFrameServices::GetVrmValueAsString(model.GetPointer(), "V_Name", text) == E_FAIL &&
            text == QORUnicodeString("as it was"),
        "GetVrmValueAsString fails and leaves the text");
  Check(QORRFLMetadataFrameServices::GetVrmValueAsString(nullptr, "V_Name", text) == E_INVALIDARG,
        "GetVrmValueAsString refuses a null model");
  Check(QORRFLMetadataFrameServices::SetModifiedAttributes(view, model.GetPointer()) == E_INVALIDARG,
        "SetModifiedAttributes refuses an object without knowledge");
  QORHandle<KnowledgeObject> const knowledge = QORAdopt(new KnowledgeObject);
  Check(QORRFLMetadataFrameServices::SetModifiedAttributes(knowledge, model.GetPointer()) == S_OK,
        "SetModifiedAttributes succeeds whatever the writes report");
  QORIDifPresentedObject_var presented;
  Check(QORSucceeded(knowledge->GetPresentedObject(presented)) && !presented,
        "a handle of a class of several interfaces calls through to it");
  QORBaseUnknown_var context = keep;
  Check(QORRFLDifViewServices::GetViewContext(knowledge, context) == E_FAIL && context == keep,
        "GetViewContext fails for an element that presents nothing");
  QORHandle<KnowledgeObject> const none;
  bool raised = false;
  try {
    static_cast<void>(none->GetPresentedObject(presented));
  } catch (QORHostError const&) {
    raised = true;
  }
  Check(raised, "a null handle of a class of several interfaces raises the host's error");
}

}  // namespace

// With a directory, the gesture of WriteReplayableGesture is written there
// too.
int main(int argc, char** argv) {
  Check(BRUNNICK_WYV2_INTERNAL_Tolvarin() == 1, "the library's marker function");
  long const liveAtStart = QORStubHost::LiveObjects();
  DriveAgent();
  Check(QORStubHost::LiveObjects() == liveAtStart, "every host object of the agent is released");
  RecordGesture();
  Check(QORStubHost::LiveObjects() == liveAtStart, "every host object of the recorded gesture is released");
  UseServices();
  Check(QORStubHost::LiveObjects() == liveAtStart, "every host object of the services is released");
  if (argc > 1) {
    WriteReplayableGesture(argv[1]);
    Check(QORStubHost::LiveObjects() == liveAtStart, "every host object of the replayable gesture is released");
  }
  if (failures != 0) return 1;
  std::printf("stub_host_consumer: all checks passed\n");
  return 0;
}
