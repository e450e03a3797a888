// Beside the quality levels: the name of the level in force ("Low", "Medium", ...) and what it turns
// on, a line of the text table for each level (texts not drawn, kept in the language in force by
// their Translators), as "Medium: ...".
#pragma once

#include <vector>

#include "platform/gloam.h"

namespace gloam {

class QualityLevelInfo : public Script {
    GLOAM_COMPONENT(QualityLevelInfo)
  public:
    std::vector<Ref<Text>> lines;  // what levels 1, 2, ... turn on
    Ref<Text> textInfo;            // where it is shown

    void update() override;
    static void reflect(Fields<QualityLevelInfo>& f);
};

}  // namespace gloam
