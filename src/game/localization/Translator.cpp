/*
 * Writes one of ten stored strings into the Text on the same object. Translate reads the saved
 * language number, falls back to the device's language when that number is 0, and picks the string
 * through textOf. It runs on awake and again on every update, so a newly saved choice shows
 * without any notification. The numbers given by languageNumberOf and the cases of textOf must
 * stay in step, since one feeds the other.
 */
#include "game/localization/Translator.h"

namespace gloam {

int languageNumberOf(SystemLanguage l) {
    switch (l) {
        case SystemLanguage::English:
            return 1;
        case SystemLanguage::Portuguese:
            return 2;
        case SystemLanguage::Spanish:
            return 3;
        case SystemLanguage::Russian:
            return 4;
        case SystemLanguage::Japanese:
            return 5;
        case SystemLanguage::Polish:
            return 6;
        case SystemLanguage::Korean:
            return 7;
        case SystemLanguage::Chinese:
            return 8;
        case SystemLanguage::French:
            return 9;
        case SystemLanguage::Italian:
            return 10;
        default:
            return 0;
    }
}

const std::string* Translator::textOf(int language) const {
    switch (language) {
        case 1:
            return &ENGLISH_Text;
        case 2:
            return &PORTUGUES_Text;
        case 3:
            return &ESPANOL_Text;
        case 4:
            return &RUSSO_Text;
        case 5:
            return &JAPONES_Text;
        case 6:
            return &POLONES_Text;
        case 7:
            return &COREANO_Text;
        case 8:
            return &CHINES_Text;
        case 9:
            return &FRENCH_Text;
        case 10:
            return &ITALIANO_Text;
        default:
            return nullptr;
    }
}

void Translator::Translate() {
    // Read again on each call, which overwrites a device language put here by the last one; a
    // stored 0 therefore keeps following the device.
    Language = SV->LoadInt("PlayerSettings_Language");
    textToTranslate = Ref<Text>(getComponent<Text>());
    if (!textToTranslate) {
        // Put on an object without a text: said once, then the script leaves everything alone.
        if (!reportedNoText_) {
            reportedNoText_ = true;
            log().error("Translator: " + gameObject().name() + ": the object has no Text to translate");
        }
        return;
    }
    if (Language == 0) {
        int device = languageNumberOf(system().systemLanguage());
        // A device language outside the ten leaves the text as it stands and Language at 0.
        if (device == 0) return;
        Language = device;
    }
    // A stored number out of range, such as 11, gets null here: the text is left alone and the
    // device's language is not tried.
    const std::string* t = textOf(Language);
    if (!t) return;
    textToTranslate->text = *t;
}

void Translator::reflect(Fields<Translator>& f) {
    f.translated("PORTUGUES_Text", &Translator::PORTUGUES_Text, "pt");
    f.translated("ENGLISH_Text", &Translator::ENGLISH_Text, "en");
    f.translated("ESPANOL_Text", &Translator::ESPANOL_Text, "es");
    f.translated("RUSSO_Text", &Translator::RUSSO_Text, "ru");
    f.translated("JAPONES_Text", &Translator::JAPONES_Text, "ja");
    f.translated("POLONES_Text", &Translator::POLONES_Text, "pl");
    f.translated("COREANO_Text", &Translator::COREANO_Text, "ko");
    f.translated("CHINES_Text", &Translator::CHINES_Text, "zh");
    f.translated("FRENCH_Text", &Translator::FRENCH_Text, "fr");
    f.translated("ITALIANO_Text", &Translator::ITALIANO_Text, "it");
    f.field("Language", &Translator::Language).runtime();
    f.field("SV", &Translator::SV);
}

}  // namespace gloam
