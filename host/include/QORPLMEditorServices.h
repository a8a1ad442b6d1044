// Services of the PLM editors.
#pragma once

#include "QORStatus.h"

class QORPLMEditorServices {
 public:
  // 1 when the editor shows its model through a 3D viewpoint.
  static unsigned char Use3DViewpoint();
};
