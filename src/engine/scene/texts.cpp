/*
 * Reads the text table, a map from text id to texts by language, and checks it against the
 * languages that reflected fields take. Reading never returns null: a broken file is recorded in
 * error_, while single bad entries go to problems_ and the rest stays usable. checkTextTable turns
 * both into messages and adds its own.
 */
#include "engine/scene/texts.h"

#include <filesystem>

#include "engine/scene/loader.h"
#include "platform/registry.h"

namespace gloam {

std::shared_ptr<const TextTable> TextTable::read(const std::string& path) {
    auto t = std::make_shared<TextTable>();
    t->path_ = path;
    std::error_code ec;
    // With the error code given, exists does not throw, and a check that fails counts as absent.
    t->absent_ = !std::filesystem::exists(path, ec);
    auto doc = readJsonFile(path, t->error_);
    if (!doc) return t;
    if (!doc->is_object() || !doc->contains("texts") || !(*doc)["texts"].is_object()) {
        t->error_ = path + ": expected {\"texts\": {text id: {language: text, ...}, ...}}";
        return t;
    }
    for (auto& [k, v] : doc->items())
        if (k != "texts" && k != "comment") t->problems_.push_back(path + ": unknown property \"" + k + "\"");
    for (auto& [id, entry] : (*doc)["texts"].items()) {
        if (!entry.is_object()) {
            t->problems_.push_back(path + ": " + id + ": expected an object of language: text");
            continue;
        }
        // Creates the entry even for an empty object, so the id is found and the check reports
        // every language it lacks.
        Entry& e = t->entries_[id];
        for (auto& [lang, text] : entry.items()) {
            if (text.is_string())
                e[lang] = text.get<std::string>();
            else
                t->problems_.push_back(path + ": " + id + "." + lang + ": expected a text");
        }
    }
    return t;
}

// The pointer leads into the table, so it must not outlive it.
const TextTable::Entry* TextTable::find(const std::string& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> checkTextTable(const TextTable& table, const TypeRegistry& types) {
    if (table.absent()) return {};  // a scene that gives a text id says so
    if (!table.error().empty()) return {table.error()};
    std::vector<std::string> out = table.problems();
    // every language a type takes, with the fields that take it
    std::map<std::string, std::string> fields;
    for (auto& [name, type] : types.all())
        for (auto& f : type.table->fields)
            if (!f.language.empty()) {
                // Collects the fields per language, joined by commas, so that a missing text can
                // name all the fields it would leave without one.
                std::string& list = fields[f.language];
                list += (list.empty() ? "" : ", ") + name + "." + f.name;
            }
    std::map<TextTable::Entry, std::string> seen;
    for (auto& [id, entry] : table.entries()) {
        for (auto& [lang, list] : fields)
            if (!entry.count(lang))
                out.push_back(table.path() + ": " + id + ": no text in \"" + lang + "\" (" + list + ")");
        for (auto& [lang, text] : entry)
            if (!fields.count(lang))
                out.push_back(table.path() + ": " + id + ": \"" + lang +
                              "\" is a language no text field takes");
        // The whole entry is the key, so two ids match only when they have the same languages with
        // equal texts. emplace keeps the first id, and a third duplicate is reported against that
        // one too.
        auto [it, fresh] = seen.emplace(entry, id);
        if (!fresh)
            out.push_back("warning: " + table.path() + ": " + it->second + " and " + id +
                          " are the same text: make them one");
    }
    return out;
}

}  // namespace gloam
