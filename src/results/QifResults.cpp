/*
 * Writes a run's details as a QIF 3 results document and reads QIF results files back into runs.
 * The writer first hands out every id it needs, then builds one string in which features,
 * characteristics and results refer to one another by those ids. Tolerances are written as signed
 * offsets from the nominal. The reader parses with libxml2 and builds document-wide maps from id
 * to feature name, characteristic definition, nominal and item. It then turns each
 * MeasurementResults into a QifRun of begin, feature and end operations, resolving each measured
 * characteristic through its item, nominal and definition. Looking up an absent element yields a
 * null node or empty text rather than an error.
 */
#include "results/QifResults.h"

#include "results/ResultsCsv.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>

namespace korvel::results {

namespace {

// Replaces the markup characters so the text can stand both as element content and inside the
// double-quoted attributes that the writer emits. The apostrophe is left as it is, since no
// attribute is single-quoted.
std::string Escape(const std::string &text)
{
    std::string out;
    // The output is at least as long as the input, and escapes only make it longer.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // The unsigned cast matters where char is signed. Without it, UTF-8 bytes from 0x80
        // upwards would compare below 0x20 and become blanks; with it, they pass through
        // unchanged.
        default:
            // Control characters are not allowed in XML 1.0 text.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += ' ';
            else
                out += c;
        }
    }
    return out;
}

// The run's uid as a QPId (8-4-4-4-12 hexadecimal digits); another uid is hashed into one.
std::string QpId(const std::string &uid)
{
    // Hex digits are collected in lower case, so a dashed 36-character uid yields the same 32
    // digits again. Since the reader strips the dashes, such a uid survives a write and a read
    // apart from case.
    std::string hex;
    for (char c : uid)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += char(std::tolower(static_cast<unsigned char>(c)));
    // Any other count of hex digits is replaced by two 64-bit running hashes over all the bytes,
    // one xor-and-multiply and one add-and-multiply. Each is printed as 16 hex digits, always
    // giving 32. For a 32-digit uid, appending "-document" adds the hex letters d, c and e, so the
    // document id is hashed rather than the uid reformatted.
    if (hex.size() != 32) {
        uint64_t a = 1469598103934665603ull, b = 1099511628211ull;
        for (char c : uid) {
            a = (a ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            b = (b + static_cast<unsigned char>(c)) * 6364136223846793005ull;
        }
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%016llx%016llx", static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b));
        hex = buffer;
    }
    // hex always holds exactly 32 digits here, split 8-4-4-4-12.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-"
        + hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

// xs:decimal: fixed notation, the shortest that reads back as the same double.
std::string Number(double value)
{
    char buffer[400];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // Without a precision, to_chars writes the shortest fixed form, for example 0.1 as "0.1" and
    // 1e21 as "1000000000000000000000". A failed conversion is written as "0".
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// xs:token: no leading, trailing or repeated blanks; never empty.
std::string Token(const std::string &text, const std::string &otherwise)
{
    // Runs of blanks collapse into one space and the ends are trimmed: "  A \t B \n" becomes "A
    // B", and text that is all blank becomes otherwise.
    std::string token;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // blank is set only after a non-blank has been kept, so leading blanks are dropped. A
            // space is added only in front of a following non-blank, so trailing blanks are
            // dropped too.
            blank = !token.empty();
            continue;
        }
        if (blank)
            token += ' ';
        blank = false;
        token += c;
    }
    return token.empty() ? otherwise : token;
}

} // namespace

// The elements come out in the order the writer fixes, and every id is handed out before any text
// is built, so references may point to elements that appear later.
std::string QifResultsDocument(const RunDetail &run)
{
    const RunSummary &s = run.summary;
    const RunHeader &h = s.header;
    // Ids start at 1 and are never reused, so each one is unique within the document.
    int nextId = 0;
    struct FeatureIds
    {
        // Each feature and each characteristic needs four elements that refer to one another:
        // definition, nominal, item and measurement.
        int definition, nominal, item, measurement;
    };
    struct CharacteristicIds
    {
        int definition, nominal, item, measurement;
    };
    std::vector<FeatureIds> featureIds;
    std::vector<std::vector<CharacteristicIds>> characteristicIds;
    size_t characteristicCount = 0;
    for (const FeatureResult &feature : run.features) {
        // A braced list is evaluated from left to right, so definition < nominal < item <
        // measurement. With one feature of two characteristics, the feature gets 1 to 4 and the
        // characteristics 5 to 8 and 9 to 12.
        featureIds.push_back({++nextId, ++nextId, ++nextId, ++nextId});
        characteristicIds.emplace_back();
        for (size_t i = 0; i < feature.characteristics.size(); ++i)
            characteristicIds.back().push_back({++nextId, ++nextId, ++nextId, ++nextId});
        characteristicCount += feature.characteristics.size();
    }
    // These three come last, so nextId ends as the largest id and becomes idMax. In the example
    // above, results is 13, component 14 and standard 15, and idMax is 15.
    const int resultsId = ++nextId;
    const int componentId = ++nextId;
    const int standardId = ++nextId;

    std::string x;
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<QIFDocument xmlns=\"http://qifstandards.org/xsd/qif3\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://qifstandards.org/xsd/qif3 QIFApplications/QIFDocument.xsd\" "
         "versionQIF=\"3.0.0\" idMax=\""
        + std::to_string(nextId) + "\">\n";
    // This id differs from ThisResultsInstanceQPId, which is derived from the uid alone.
    x += "  <QPId>" + QpId(h.uid + "-document") + "</QPId>\n";
    x += "  <Header>\n    <Application>\n      <Name>KorvelTeacher</Name>\n"
         "    </Application>\n  </Header>\n";
    // The tolerances are plain signed offsets; ISO 1101 names the standard they are read by.
    x += "  <StandardsDefinitions n=\"1\">\n    <Standard id=\"" + std::to_string(standardId)
        + "\">\n      <Organization>\n        <StandardsOrganizationEnum>ISO"
          "</StandardsOrganizationEnum>\n      </Organization>\n      <Designator>1101"
          "</Designator>\n    </Standard>\n  </StandardsDefinitions>\n";
    // Lengths are declared in millimetres, and every value is written as it is held.
    x += "  <FileUnits>\n    <PrimaryUnits>\n      <LinearUnit>\n"
         "        <SIUnitName>meter</SIUnitName>\n        <UnitName>mm</UnitName>\n"
         "        <UnitConversion>\n          <Factor>0.001</Factor>\n"
         "        </UnitConversion>\n      </LinearUnit>\n    </PrimaryUnits>\n"
         "  </FileUnits>\n";

    // For example, count(3) gives " n=\"3\"".
    const auto count = [](size_t n) {
        return " n=\"" + std::to_string(n) + "\"";
    };
    // A feature without characteristics still gets its definition, nominal, item and measurement
    // elements.
    if (!run.features.empty()) {
        x += "  <Features>\n    <FeatureDefinitions" + count(run.features.size()) + ">\n";
        for (const FeatureIds &ids : featureIds)
            x += "      <PointFeatureDefinition id=\"" + std::to_string(ids.definition) + "\"/>\n";
        x += "    </FeatureDefinitions>\n    <FeatureNominals" + count(run.features.size()) + ">\n";
        for (size_t f = 0; f < run.features.size(); ++f) {
            // The point location comes from characteristics named exactly X, Y or Z that have a
            // nominal. Missing axes stay 0, and a later characteristic of the same name overwrites
            // an earlier one.
            double location[3] = {0, 0, 0};
            for (const CharacteristicResult &c : run.features[f].characteristics) {
                const int axis = c.name == "X" ? 0 : c.name == "Y" ? 1 : c.name == "Z" ? 2 : -1;
                if (axis >= 0 && c.nominal)
                    location[axis] = *c.nominal;
            }
            x += "      <PointFeatureNominal id=\"" + std::to_string(featureIds[f].nominal)
                + "\">\n        <FeatureDefinitionId>" + std::to_string(featureIds[f].definition)
                + "</FeatureDefinitionId>\n        <Location>" + Number(location[0]) + " "
                + Number(location[1]) + " " + Number(location[2])
                + "</Location>\n      </PointFeatureNominal>\n";
        }
        x += "    </FeatureNominals>\n    <FeatureItems" + count(run.features.size()) + ">\n";
        // An unnamed or all-blank feature is named after its 1-based position, for example
        // FEATURE2.
        for (size_t f = 0; f < run.features.size(); ++f)
            x += "      <PointFeatureItem id=\"" + std::to_string(featureIds[f].item)
                + "\">\n        <FeatureNominalId>" + std::to_string(featureIds[f].nominal)
                + "</FeatureNominalId>\n        <FeatureName>"
                + Escape(Token(run.features[f].name, "FEATURE" + std::to_string(f + 1)))
                + "</FeatureName>\n        <DeterminationMode>\n          <Checked/>\n"
                  "        </DeterminationMode>\n      </PointFeatureItem>\n";
        x += "    </FeatureItems>\n  </Features>\n";
    }

    if (characteristicCount > 0) {
        std::string definitions, nominals, items;
        // Definitions, nominals and items are gathered in one pass, so each wrapper lists the
        // characteristics in the same order.
        for (size_t f = 0; f < run.features.size(); ++f) {
            const FeatureResult &feature = run.features[f];
            for (size_t i = 0; i < feature.characteristics.size(); ++i) {
                const CharacteristicResult &c = feature.characteristics[i];
                const CharacteristicIds &ids = characteristicIds[f][i];
                definitions += "      <UserDefinedLinearCharacteristicDefinition id=\""
                    + std::to_string(ids.definition) + "\">\n";
                // Either bound alone is enough for a Tolerance element. With neither, NonTolerance
                // MEASURED is written, and the reader then finds no limits.
                if (c.upper || c.lower) {
                    definitions += "        <Tolerance>\n";
                    if (c.upper)
                        definitions += "          <MaxValue>" + Number(*c.upper) + "</MaxValue>\n";
                    if (c.lower)
                        definitions += "          <MinValue>" + Number(*c.lower) + "</MinValue>\n";
                    // DefinedAsLimit false tells the reader that MaxValue and MinValue are offsets
                    // from the nominal. An upper of 0.05 and a lower of -0.05 are written as they
                    // are.
                    definitions += "          <DefinedAsLimit>false</DefinedAsLimit>\n"
                                   "        </Tolerance>\n";
                } else {
                    definitions += "        <NonTolerance>MEASURED</NonTolerance>\n";
                }
                // WhatToMeasure keeps the raw name, only escaped. The item's Name is also
                // tokenised, and an empty one becomes C plus the 1-based index within the feature.
                definitions += "        <WhatToMeasure>" + Escape(c.name)
                    + "</WhatToMeasure>\n      </UserDefinedLinearCharacteristicDefinition>\n";
                nominals += "      <UserDefinedLinearCharacteristicNominal id=\""
                    + std::to_string(ids.nominal) + "\">\n        <CharacteristicDefinitionId>"
                    + std::to_string(ids.definition) + "</CharacteristicDefinitionId>\n";
                // Without a nominal, TargetValue is left out, and the reader then reads the
                // nominal as absent.
                if (c.nominal)
                    nominals += "        <TargetValue>" + Number(*c.nominal) + "</TargetValue>\n";
                nominals += "      </UserDefinedLinearCharacteristicNominal>\n";
                items += "      <UserDefinedLinearCharacteristicItem id=\""
                    + std::to_string(ids.item) + "\">\n        <Name>"
                    + Escape(Token(c.name, "C" + std::to_string(i + 1)))
                    + "</Name>\n        <FeatureItemIds n=\"1\">\n          <Id>"
                    + std::to_string(featureIds[f].item)
                    + "</Id>\n        </FeatureItemIds>\n        <CharacteristicNominalId>"
                    + std::to_string(ids.nominal)
                    + "</CharacteristicNominalId>\n      </UserDefinedLinearCharacteristicItem>\n";
            }
        }
        x += "  <Characteristics>\n    <FormalStandardId>" + std::to_string(standardId)
            + "</FormalStandardId>\n    <CharacteristicDefinitions" + count(characteristicCount)
            + ">\n" + definitions + "    </CharacteristicDefinitions>\n"
            + "    <CharacteristicNominals" + count(characteristicCount) + ">\n" + nominals
            + "    </CharacteristicNominals>\n    <CharacteristicItems" + count(characteristicCount)
            + ">\n" + items + "    </CharacteristicItems>\n  </Characteristics>\n";
    }

    // Any characteristic out of tolerance makes the run FAIL, even when it completed. Otherwise a
    // complete run is PASS and any other outcome is INDETERMINATE.
    const bool failed = s.outOfTolerance > 0;
    const bool complete = s.outcome == RunOutcome::Complete;
    x += "  <Results>\n    <MeasurementResultsSet n=\"1\">\n      <MeasurementResults id=\""
        + std::to_string(resultsId) + "\">\n";
    // Attributes carry the header fields that QIF has no element for. The reader recognises
    // exactly these names.
    std::vector<std::pair<std::string, std::string>> attributes
        = {{"Program", h.program},
           {"Operator", h.operatorName},
           {"Machine", h.machine},
           {"Library", h.library},
           {"Started", h.started},
           {"Ended", s.ended},
           {"Outcome", OutcomeName(s.outcome)}};
    // The name takes the form "Label <index> <label>". The reader expects a single index digit
    // followed by a space, for example "Label 3 Lot".
    for (const RunLabel &label : h.labels)
        attributes.push_back(
            {"Label " + std::to_string(label.index) + " " + label.label, label.value});
    x += "        <Attributes" + count(attributes.size()) + ">\n";
    for (const auto &[name, value] : attributes)
        x += "          <AttributeStr name=\"" + Escape(name) + "\" value=\"" + Escape(value)
            + "\"/>\n";
    x += "        </Attributes>\n";
    // The reader strips the dashes from this id to recover the uid.
    x += "        <ThisResultsInstanceQPId>" + QpId(h.uid) + "</ThisResultsInstanceQPId>\n";
    if (!run.features.empty()) {
        x += "        <MeasuredFeatures" + count(run.features.size()) + ">\n";
        for (size_t f = 0; f < run.features.size(); ++f)
            x += "          <PointFeatureMeasurement id=\""
                + std::to_string(featureIds[f].measurement) + "\">\n            <FeatureItemId>"
                + std::to_string(featureIds[f].item)
                + "</FeatureItemId>\n          </PointFeatureMeasurement>\n";
        x += "        </MeasuredFeatures>\n";
    }
    if (characteristicCount > 0) {
        x += "        <MeasuredCharacteristics>\n          <CharacteristicMeasurements"
            + count(characteristicCount) + ">\n";
        for (size_t f = 0; f < run.features.size(); ++f) {
            const FeatureResult &feature = run.features[f];
            for (size_t i = 0; i < feature.characteristics.size(); ++i) {
                const CharacteristicResult &c = feature.characteristics[i];
                const CharacteristicIds &ids = characteristicIds[f][i];
                // A characteristic with no tolerance status is written as NOT_ANALYZED. The reader
                // maps anything other than PASS or FAIL back to no status.
                const char *status = c.status == ToleranceStatus::Out ? "FAIL"
                    : c.status == ToleranceStatus::In                 ? "PASS"
                                                                      : "NOT_ANALYZED";
                x += "            <UserDefinedLinearCharacteristicMeasurement id=\""
                    + std::to_string(ids.measurement)
                    + "\">\n              <Status>\n                <CharacteristicStatusEnum>"
                    + status
                    + "</CharacteristicStatusEnum>\n              </Status>\n"
                      "              <CharacteristicItemId>"
                    + std::to_string(ids.item)
                    + "</CharacteristicItemId>\n              <FeatureMeasurementIds n=\"1\">\n"
                      "                <Id>"
                    + std::to_string(featureIds[f].measurement)
                    + "</Id>\n              </FeatureMeasurementIds>\n";
                // Without a measured value there is no Value element, and the reader then leaves
                // measured empty and decimals at 0.
                if (c.measured)
                    x += "              <Value>" + Number(*c.measured) + "</Value>\n";
                x += "            </UserDefinedLinearCharacteristicMeasurement>\n";
            }
        }
        x += "          </CharacteristicMeasurements>\n        </MeasuredCharacteristics>\n";
    }
    x += std::string("        <InspectionStatus>\n          <InspectionStatusEnum>")
        + (failed         ? "FAIL"
               : complete ? "PASS"
                          : "INDETERMINATE")
        + "</InspectionStatusEnum>\n        </InspectionStatus>\n";
    x += "      </MeasurementResults>\n    </MeasurementResultsSet>\n";
    x += "    <ActualComponentSets n=\"1\">\n      <ActualComponentSet n=\"1\">\n"
         "        <ActualComponent id=\""
        + std::to_string(componentId) + "\">\n";
    // The reader takes the first non-empty SerialNumber of any component as the serial for every
    // run.
    if (!h.serial.empty())
        x += "          <SerialNumber>" + Escape(h.serial) + "</SerialNumber>\n";
    x += std::string("          <Status>\n            <InspectionStatusEnum>")
        + (failed         ? "FAIL"
               : complete ? "PASS"
                          : "INDETERMINATE")
        + "</InspectionStatusEnum>\n          </Status>\n        </ActualComponent>\n"
          "      </ActualComponentSet>\n    </ActualComponentSets>\n";
    // The traceability block appears only when at least one of its three fields is set. The
    // operator name is tokenised, with "-" standing in when it is all blank.
    if (!h.started.empty() || !s.ended.empty() || !h.operatorName.empty()) {
        x += "    <InspectionTraceability>\n";
        if (!h.started.empty())
            x += "      <InspectionStart>" + Escape(h.started) + "</InspectionStart>\n";
        if (!s.ended.empty())
            x += "      <InspectionEnd>" + Escape(s.ended) + "</InspectionEnd>\n";
        if (!h.operatorName.empty())
            x += "      <InspectionOperator>\n        <Name>" + Escape(Token(h.operatorName, "-"))
                + "</Name>\n      </InspectionOperator>\n";
        x += "    </InspectionTraceability>\n";
    }
    x += "  </Results>\n</QIFDocument>\n";
    return x;
}

namespace {

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// node->name holds the local name, so the namespace is not compared. A null node gives false.
bool Is(const xmlNode *node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE
        && xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// This lets the reader accept every kind of characteristic measurement element, not only the
// user-defined linear one.
bool EndsWith(const xmlNode *node, const std::string &suffix)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    const std::string name = reinterpret_cast<const char *>(node->name);
    return name.size() >= suffix.size()
        && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only element nodes are kept, so text, comments and whitespace between elements are skipped. A
// null node gives an empty list, so Child on a missing parent returns nullptr and chained lookups
// stay null.
std::vector<xmlNode *> Children(const xmlNode *node)
{
    std::vector<xmlNode *> list;
    if (!node)
        return list;
    for (xmlNode *child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            list.push_back(child);
    return list;
}

xmlNode *Child(const xmlNode *node, const char *name)
{
    for (xmlNode *child : Children(node))
        if (Is(child, name))
            return child;
    return nullptr;
}

// xmlNodeGetContent concatenates the text of all descendants, and its buffer is released with
// xmlFree. The result is trimmed of blanks, tabs and line breaks, and whitespace-only text becomes
// empty.
std::string Text(const xmlNode *node)
{
    if (!node)
        return {};
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A missing attribute gives an empty string.
std::string Attribute(const xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string text = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

// The whole trimmed text must parse: "12.5" gives 12.5, while "12.5 mm" or empty text gives
// nullopt.
std::optional<double> NumberIn(const xmlNode *node)
{
    const std::string text = Text(node);
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0')
        return std::nullopt;
    return value;
}

// The first Id of an ArrayReference child.
std::string FirstId(const xmlNode *node, const char *array)
{
    return Text(Child(Child(node, array), "Id"));
}

// max and min come from a Tolerance element, toleranceValue from a ToleranceValue element directly
// under the definition. asLimit is set only by the exact text "true".
struct Definition
{
    std::optional<double> max, min, toleranceValue;
    bool asLimit = false;
};

} // namespace

// Unknown or missing references never fail the read; they only leave names, nominals or tolerances
// empty. The whole read fails only when the file does not parse, has no QIFDocument root, or holds
// no MeasurementResults.
std::optional<std::vector<QifRun>> ReadQifResults(const std::string &file, std::string &error)
{
    // No network, no DTD loading, no entity substitution: the file is data, not instructions.
    Doc doc(xmlReadFile(file.c_str(), nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE),
            xmlFreeDoc);
    if (!doc) {
        const xmlError *last = xmlGetLastError();
        // Trailing line breaks are trimmed from the parser's message so it fits on one line.
        error = last && last->message ? std::string(last->message) : "not an XML file";
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return std::nullopt;
    }
    const xmlNode *root = xmlDocGetRootElement(doc.get());
    if (!Is(root, "QIFDocument")) {
        error = "not a QIF document";
        return std::nullopt;
    }
    // The document QPId is used only in fallback uids.
    const std::string documentId = Text(Child(root, "QPId"));

    std::map<std::string, std::string> featureNames; // feature item id -> name
    // This map is declared outside the per-run loop, so its entries persist from one
    // MeasurementResults to the next, and a later entry with the same id overwrites an earlier
    // one.
    std::map<std::string, std::string> featureOfMeasurement; // feature measurement -> item
    for (xmlNode *item : Children(Child(Child(root, "Features"), "FeatureItems")))
        featureNames[Attribute(item, "id")] = Text(Child(item, "FeatureName"));

    std::map<std::string, Definition> definitions;
    // Each nominal id maps to its definition id and its target value, which may be absent.
    std::map<std::string, std::pair<std::string, std::optional<double>>> nominals;
    struct Item
    {
        std::string name, featureItem, nominal;
    };
    std::map<std::string, Item> items;
    const xmlNode *characteristics = Child(root, "Characteristics");
    for (xmlNode *node : Children(Child(characteristics, "CharacteristicDefinitions"))) {
        Definition d;
        // Without a Tolerance element, max and min stay empty and asLimit stays false.
        if (const xmlNode *tolerance = Child(node, "Tolerance")) {
            d.max = NumberIn(Child(tolerance, "MaxValue"));
            d.min = NumberIn(Child(tolerance, "MinValue"));
            d.asLimit = Text(Child(tolerance, "DefinedAsLimit")) == "true";
        }
        d.toleranceValue = NumberIn(Child(node, "ToleranceValue"));
        definitions[Attribute(node, "id")] = d;
    }
    for (xmlNode *node : Children(Child(characteristics, "CharacteristicNominals")))
        nominals[Attribute(node, "id")] = {Text(Child(node, "CharacteristicDefinitionId")),
                                           NumberIn(Child(node, "TargetValue"))};
    for (xmlNode *node : Children(Child(characteristics, "CharacteristicItems")))
        items[Attribute(node, "id")] = {Text(Child(node, "Name")), FirstId(node, "FeatureItemIds"),
                                        Text(Child(node, "CharacteristicNominalId"))};

    const xmlNode *results = Child(root, "Results");
    std::string serial;
    // The first non-empty serial number of any component serves every run.
    for (xmlNode *set : Children(Child(results, "ActualComponentSets")))
        for (xmlNode *component : Children(set))
            if (serial.empty())
                serial = Text(Child(component, "SerialNumber"));
    // Traceability is shared by every run, and each run's own attributes override it.
    const xmlNode *traceability = Child(results, "InspectionTraceability");

    std::vector<QifRun> runs;
    int index = 0;
    // Only MeasurementResults children count, and index numbers them from 1 for the fallback uid.
    for (xmlNode *measurement : Children(Child(results, "MeasurementResultsSet"))) {
        if (!Is(measurement, "MeasurementResults"))
            continue;
        ++index;
        QifRun run;
        RunHeader &h = run.begin.header;
        run.begin.kind = ResultsOp::Kind::BeginRun;
        h.source = "qif";
        h.serial = serial;
        // The program starts empty so that the fallbacks below can apply.
        h.program = "";
        std::string uid = Text(Child(measurement, "ThisResultsInstanceQPId"));
        // Stripping the dashes returns a dashed QPId to the 32-digit uid that QpId formatted.
        uid.erase(std::remove(uid.begin(), uid.end(), '-'), uid.end());
        // Without an instance QPId, the uid combines the document QPId, the element's id and the
        // index, for example "qif-<QPId>-13-1".
        h.uid = !uid.empty() ? uid
                             : "qif-" + documentId + "-" + Attribute(measurement, "id") + "-"
                + std::to_string(index);
        h.started = Text(Child(traceability, "InspectionStart"));
        run.end.ended = Text(Child(traceability, "InspectionEnd"));
        h.operatorName = Text(Child(Child(traceability, "InspectionOperator"), "Name"));
        std::string outcome;
        for (xmlNode *attribute : Children(Child(measurement, "Attributes"))) {
            const std::string name = Attribute(attribute, "name");
            const std::string value = Attribute(attribute, "value");
            // Names other than these are ignored. "Label 3 Lot" gives index 3 and label "Lot": the
            // index must be the single character at position 6, followed by a space at position 7,
            // and the size check requires a non-empty label.
            if (name == "Program")
                h.program = value;
            else if (name == "Operator")
                h.operatorName = value;
            else if (name == "Machine")
                h.machine = value;
            else if (name == "Library")
                h.library = value;
            else if (name == "Started")
                h.started = value;
            else if (name == "Ended")
                run.end.ended = value;
            else if (name == "Outcome")
                outcome = value;
            else if (name.rfind("Label ", 0) == 0 && name.size() > 8 && name[7] == ' ')
                h.labels.push_back({name[6] - '0', name.substr(8), value});
        }
        // The program falls back to Header/ScopeDescription and then to the file name:
        // "/data/run.qif" gives "run.qif", and a name without "/" is used whole, because npos + 1
        // is 0.
        if (h.program.empty())
            h.program = Text(Child(Child(root, "Header"), "ScopeDescription"));
        if (h.program.empty())
            h.program = file.substr(file.find_last_of('/') + 1);
        // TimeStamp is used only when neither traceability nor the attributes give a start.
        if (h.started.empty())
            h.started = Text(Child(measurement, "TimeStamp"));
        run.end.kind = ResultsOp::Kind::EndRun;
        run.end.header.uid = h.uid;
        // A run with no Outcome attribute is read as complete.
        run.end.outcome = outcome.empty() ? RunOutcome::Complete : OutcomeFromName(outcome);

        // Feature measurement ids map to feature item ids. They are used when a characteristic
        // item names no feature.
        for (xmlNode *feature : Children(Child(measurement, "MeasuredFeatures")))
            featureOfMeasurement[Attribute(feature, "id")] = Text(Child(feature, "FeatureItemId"));

        // Within one run, characteristics are grouped into features by feature name, in order of
        // first appearance.
        std::map<std::string, size_t> featureIndex;
        for (xmlNode *node : Children(Child(Child(measurement, "MeasuredCharacteristics"),
                                            "CharacteristicMeasurements"))) {
            if (!EndsWith(node, "CharacteristicMeasurement"))
                continue;
            const auto itemFound = items.find(Text(Child(node, "CharacteristicItemId")));
            // An unknown item gives an empty Item, whose empty nominal id finds no nominal, so the
            // characteristic gets no nominal and no tolerance.
            const Item item = itemFound != items.end() ? itemFound->second : Item {};
            std::string featureItem = item.featureItem;
            if (featureItem.empty())
                featureItem = featureOfMeasurement[FirstId(node, "FeatureMeasurementIds")];
            // An unknown feature item gives an empty name, and operator[] stores that empty entry
            // in the map.
            std::string featureName = featureNames[featureItem];
            CharacteristicResult c;
            // Without an item name, the element name stands in, for example
            // UserDefinedLinearCharacteristicMeasurement.
            c.name = !item.name.empty() ? item.name
                                        : std::string(reinterpret_cast<const char *>(node->name));
            // An unnamed feature takes the characteristic's name, so unnamed characteristics of
            // the same name share one feature.
            if (featureName.empty())
                featureName = c.name;
            c.measured = NumberIn(Child(node, "Value"));
            const auto nominal = nominals.find(item.nominal);
            if (nominal != nominals.end()) {
                c.nominal = nominal->second.second;
                const auto definition = definitions.find(nominal->second.first);
                if (definition != definitions.end()) {
                    const Definition &d = definition->second;
                    // Only the upper offset is set; the lower one stays empty.
                    if (d.toleranceValue) {
                        // A geometric tolerance: a zone from 0 up to its value.
                        if (!c.nominal)
                            c.nominal = 0.0;
                        c.upper = *d.toleranceValue;
                    } else if (d.asLimit && c.nominal) {
                        // Limits become offsets from the nominal: nominal 10, max 10.2 and min 9.9
                        // give upper 0.2 and lower -0.1, up to rounding. Limits without a nominal
                        // give no tolerance.
                        if (d.max)
                            c.upper = *d.max - *c.nominal;
                        if (d.min)
                            c.lower = *d.min - *c.nominal;
                    } else if (!d.asLimit) {
                        // Offsets are taken as they stand, which is how QifResultsDocument writes
                        // them.
                        c.upper = d.max;
                        c.lower = d.min;
                    }
                }
            }
            // For example, measured 10.03 against nominal 10 gives a deviation of about 0.03.
            if (c.nominal && c.measured)
                c.deviation = *c.measured - *c.nominal;
            const std::string status
                = Text(Child(Child(node, "Status"), "CharacteristicStatusEnum"));
            // Any other status text, including none at all, gives no status.
            c.status = status == "PASS" ? ToleranceStatus::In
                : status == "FAIL"      ? ToleranceStatus::Out
                                        : ToleranceStatus::None;
            const std::string value = Text(Child(node, "Value"));
            const size_t point = value.find('.');
            // The count is taken from the text, not from the number, so trailing zeros count:
            // "12.340" gives 3 and "12" gives 0.
            c.decimals = point == std::string::npos ? 0 : int(value.size() - point - 1);
            // The first time a name appears, it gets the next position and an AddFeature operation
            // whose seq is that position.
            const auto [at, added] = featureIndex.emplace(featureName, run.features.size());
            if (added) {
                ResultsOp op;
                op.kind = ResultsOp::Kind::AddFeature;
                op.header.uid = h.uid;
                op.feature.seq = int(run.features.size());
                op.feature.name = featureName;
                run.features.push_back(std::move(op));
            }
            FeatureResult &target = run.features[at->second].feature;
            // seq numbers the characteristics from 0 within their feature, in document order.
            c.seq = int(target.characteristics.size());
            target.characteristics.push_back(std::move(c));
        }
        runs.push_back(std::move(run));
    }
    // A document with no MeasurementResults is an error, not an empty list.
    if (runs.empty()) {
        error = "no measurement results in the document";
        return std::nullopt;
    }
    return runs;
}

} // namespace korvel::results
