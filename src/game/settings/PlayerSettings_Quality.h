// The six quality levels of the options menu: each sets the engine's quality level of the same
// number, the culling distance of the distance culler, and the icon that marks the chosen level.
#pragma once

#include "game/persistence/Save.h"
#include "game/settings/Otimizacao.h"
#include "platform/gloam.h"

namespace gloam {

class PlayerSettings_Quality : public Script {
    GLOAM_COMPONENT(PlayerSettings_Quality)
  public:
    // The culling distance of levels 1 to 6.
    static constexpr float kCullingDistance[6] = {35, 40, 45, 50, 50, 50};

    Ref<Save> SV;
    Ref<Otimizacao> otm;
    Ref<GameObject> c1, c2, c3, c4, c5, c6;

    void start() override;
    void Set1() { setLevel(1); }
    void Set2() { setLevel(2); }
    void Set3() { setLevel(3); }
    void Set4() { setLevel(4); }
    void Set5() { setLevel(5); }
    void Set6() { setLevel(6); }
    void SetQuality();
    void RemoveAllIcons();

    int quality() const { return Quality; }

    static void reflect(Fields<PlayerSettings_Quality>& f);

  private:
    void setLevel(int n);
    Ref<GameObject>& icon(int n);

    int Quality = 0;
};

}  // namespace gloam
