/*
 * Supplies the list of quality levels, from a JSON file if it can be used and otherwise from a
 * built-in table. A file counts as a whole: one bad entry discards the levels read so far and
 * returns the table with `error` set. Numbers outside their range are clamped rather than
 * rejected.
 */
#include "engine/core/quality.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/assets.h"

namespace gloam {

std::vector<QualityLevel> defaultQualityLevels() {
    // The columns are copied by position into QualityLevel and EffectForms below, so their order
    // has to follow those types.
    struct Row {
        const char* name;
        float scale;
        int shadow, lights, effects, water, taps;
        bool fringes, gradeTable, glowWithShafts;
    };
    // Runs from cheapest to costliest, within the ranges loadQualityLevels clamps to. The two
    // lowest levels use 3 taps and swap all three flags against the rest.
    const Row rows[] = {{"Fastest", 0.5f, 0, 2, 0, 0, 3, false, true, true},
                        {"Low", 0.6f, 256, 3, 0, 0, 3, false, true, true},
                        {"Medium", 0.7f, 512, 4, 1, 1, 9, true, false, false},
                        {"Good", 0.8f, 512, 5, 1, 1, 9, true, false, false},
                        {"High", 0.9f, 1024, 6, 2, 2, 9, true, false, false},
                        {"Very High", 1.0f, 1024, 8, 2, 2, 9, true, false, false},
                        {"Ultra", 1.0f, 2048, 8, 2, 2, 9, true, false, false}};
    std::vector<QualityLevel> out;
    for (auto& r : rows)
        out.push_back({r.name, r.scale, r.shadow, r.lights, r.effects, r.water,
                       EffectForms{r.taps, r.fringes, r.gradeTable, r.glowWithShafts}});
    return out;
}

std::vector<QualityLevel> loadQualityLevels(const std::string& path, std::string& error) {
    std::string text;
    if (readFileInFolder(path, text, error) != FileRead::Ok) return defaultQualityLevels();
    // The false turns exceptions off; a syntax error yields a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = path + ": not valid JSON";
        return defaultQualityLevels();
    }
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array() || doc["levels"].empty()) {
        error = path + ": expected an object with a non-empty \"levels\" array";
        return defaultQualityLevels();
    }
    std::vector<QualityLevel> out;
    const auto& levels = doc["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& e = levels[i];
        std::string where = path + ": levels[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            error = where + ": expected an object";
            return defaultQualityLevels();
        }
        QualityLevel q;
        auto num = [&](const char* key, double lo, double hi, double& v) {
            // A missing key keeps the default and is no error. The test must come before e[key],
            // because [] on a const object requires the key to exist.
            if (!e.contains(key)) return true;
            if (!e[key].is_number()) {
                error = where + "." + key + ": expected a number";
                return false;
            }
            v = std::clamp(e[key].get<double>(), lo, hi);
            return true;
        };
        auto flag = [&](const char* key, bool& v) {
            if (!e.contains(key)) return true;
            if (!e[key].is_boolean()) {
                error = where + "." + key + ": expected true or false";
                return false;
            }
            v = e[key].get<bool>();
            return true;
        };
        // `num` writes doubles, so the defaults are copied out here and the results converted back
        // below.
        double scale = q.renderScale, shadow = q.shadowSize, lights = q.lightCount, fx = q.effectQuality,
               water = q.waterQuality, taps = q.effects.antialiasTaps;
        // A name of the wrong type is ignored, unlike the other keys, which fail the file.
        if (e.contains("name") && e["name"].is_string()) q.name = e["name"].get<std::string>();
        // Stops at the first failure, so `error` names that key, as in "levels[2].shadowSize".
        if (!num("renderScale", 0.25, 1.0, scale) || !num("shadowSize", 0, 4096, shadow) ||
            !num("lightCount", 1, 8, lights) || !num("effectQuality", 0, 2, fx) ||
            !num("waterQuality", 0, 2, water) || !num("antialiasTaps", 3, 9, taps) ||
            !flag("colorFringes", q.effects.colorFringes) || !flag("gradeTable", q.effects.gradeTable) ||
            !flag("glowWithShafts", q.effects.glowWithShafts))
            return defaultQualityLevels();
        q.renderScale = float(scale);
        // The casts drop fractions: 2.9 becomes 2.
        q.shadowSize = int(shadow);
        q.lightCount = int(lights);
        q.effectQuality = int(fx);
        q.waterQuality = int(water);
        // Values between the two snap to one of them: 5.9 gives 3, 6 gives 9.
        q.effects.antialiasTaps = taps < 6 ? 3 : 9;  // the two filters there are
        out.push_back(q);
    }
    return out;
}

}  // namespace gloam
