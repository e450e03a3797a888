// Puts a UI text into the language in force: the stored choice, else the device's language.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

// The language number of a device language (1 English ... 10 Italian), or 0 for none of the ten.
// Only generic Chinese selects Chinese; simplified or traditional Chinese selects nothing.
int languageNumberOf(SystemLanguage l);

class Translator : public Script {
    GLOAM_COMPONENT(Translator)
  public:
    std::string PORTUGUES_Text;
    std::string ENGLISH_Text;
    std::string ESPANOL_Text;
    std::string RUSSO_Text;
    std::string JAPONES_Text;
    std::string POLONES_Text;
    std::string COREANO_Text;
    std::string CHINES_Text;
    std::string FRENCH_Text;
    std::string ITALIANO_Text;
    int Language = 0;
    Ref<Save> SV;

    void awake() override { Translate(); }
    void update() override { Translate(); }

    // The text of a language number, or null outside 1..10.
    const std::string* textOf(int language) const;

    static void reflect(Fields<Translator>& f);

  private:
    void Translate();
    Ref<Text> textToTranslate;
    bool reportedNoText_ = false;
};

}  // namespace gloam
