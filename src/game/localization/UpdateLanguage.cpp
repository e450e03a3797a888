/*
 * Keeps a dropdown and the saved language number in step: start selects the row of the language in
 * force, and UpdateUserLanguage saves the row picked.
 */
#include "game/localization/UpdateLanguage.h"

#include "game/localization/Translator.h"

namespace gloam {

void UpdateLanguage::start() {
    Linguagem = SV->LoadInt("PlayerSettings_Language");
    if (Linguagem == 0) {
        Linguagem = languageNumberOf(system().systemLanguage());
        if (Linguagem == 0) return;
    }
    // Rows count from 0 and languages from 1, so Spanish, 3, selects row 2.
    if (Linguagem >= 1 && Linguagem <= 10) drop->setValue(Linguagem - 1);
}

void UpdateLanguage::UpdateUserLanguage() {
    int s = drop->value();
    if (s >= 0 && s <= 9) Linguagem = s + 1;
    SV->SaveInt("PlayerSettings_Language", Linguagem);
}

void UpdateLanguage::reflect(Fields<UpdateLanguage>& f) {
    f.field("SV", &UpdateLanguage::SV);
    f.field("Linguagem", &UpdateLanguage::Linguagem).runtime();
    f.field("drop", &UpdateLanguage::drop);
    f.op("UpdateUserLanguage", &UpdateLanguage::UpdateUserLanguage);
}

}  // namespace gloam
