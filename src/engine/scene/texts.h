// The game's text table: every text a player reads, in each of its languages, under a readable id
// (assets/texts.json):
//
//   { "texts": { "prompt.take_key": { "en": "Take the key", "pt": "Pegar a chave", ... }, ... } }
//
// Languages are ISO 639-1 codes. A scene gives a component its texts by id ("textId":
// "prompt.take_key"): the loader fills each field that the component's reflection table declares
// as a text in a language, and a language the entry lacks gets its English.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gloam {

class TypeRegistry;

class TextTable {
  public:
    using Entry = std::map<std::string, std::string>;  // language code -> text

    static constexpr const char* kFallbackLanguage = "en";

    // Reads a table. A file that cannot be read, or is no table, gives an empty table with error()
    // set; an entry or a text of the wrong kind is left out and named in problems().
    static std::shared_ptr<const TextTable> read(const std::string& path);

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    bool absent() const { return absent_; }  // there is no such file
    const std::vector<std::string>& problems() const { return problems_; }
    const std::map<std::string, Entry>& entries() const { return entries_; }
    const Entry* find(const std::string& id) const;

  private:
    std::string path_, error_;
    bool absent_ = false;
    std::vector<std::string> problems_;
    std::map<std::string, Entry> entries_;
};

// What a scene check says of a table, for the languages that the registered types take: the table's
// problems, a text id without a language, a language no field takes (problems), and two ids of the
// same texts in every language (warnings, which begin with "warning: ").
std::vector<std::string> checkTextTable(const TextTable& table, const TypeRegistry& types);

}  // namespace gloam
