// Writes the seed corpora of the fuzz targets into one folder per target: the
// test fixtures, the bundled knowledge base and pages, the binary forms written from
// them, and small samples of each text form. Usage: make_seeds <corpus-folder>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "text_support.h"
#include "r_bufferoutputstream.h"
#include "r_xmltextoutputbuffer.h"
#include "pelam_security.h"
#include "r_a_simpledb.h"
#include "r_binaryobjectlist.h"
#include "r_bufferoutputstream.h"
#include "r_equation.h"
#include "r_graphblockdata.h"
#include "r_interval.h"
#include "r_list.h"
#include "r_platformservices.h"
#include "r_proband.h"
#include "r_refdata.h"
#include "r_refdataline.h"

namespace fs = std::filesystem;

namespace {
// The corpus folder, set from the one argument in main before any seed is written.
fs::path root;

// Creates the target's folder when needed and writes the bytes under that name, replacing a file
// of the same name.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary) << bytes;
}

// Names the texts sample0, sample1 and so on, in the order given.
void seeds(const std::string& target, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) seed(target, "sample" + std::to_string(i), texts[i]);
}

// A girl with an id, a birth date, an anamnestic value and two visits.
void fillChild(R_Proband& p) {
    // The '&' and '<' here, and the quotes in the comment below, make the XML form escape them.
    p.setId("ID & <1>");
    p.setDOB("3.4.2001");
    p.setSex(1);
    p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(165.5));
    // The first visit has a date and no age, the second an age and no date.
    int r = p.addRecord(R_Number(), R_Date(1, 2, 2003));
    p.setFollowedValue(r, "HEIGHT", R_Number(88.5));
    p.setRecordComment(r, "kontrola \"1\"");
    r = p.addRecord(R_Number(3.5), R_Date());
    p.setFollowedValue(r, "WEIGHT", R_Number(15.25));
}

// The knowledge-base XML with only the first lines of each reference's data
// (the generated file holds one data line per text line).
std::string thinnedReferences(const std::string& xml) {
    // Each reference keeps its first six data lines; the seventh and later are dropped.
    constexpr int kLinesKept = 6;
    std::string out;
    int lines = 0;
    // Walks the text one line at a time, each with its newline; a last line without one runs to
    // the end.
    for (size_t at = 0; at < xml.size();) {
        size_t end = xml.find('\n', at);
        end = end == std::string::npos ? xml.size() : end + 1;
        std::string_view text(xml.data() + at, end - at);
        size_t first = text.find_first_not_of(' ');
        // Only a line that starts with "<ref>" in its first column resets the count.
        if (text.substr(0, 5) == "<ref>") lines = 0;
        // Every line that is not a "<line " element is kept whatever its indentation; of those
        // elements, counts 1 to 6 are kept and 7 on are dropped.
        if (first == std::string_view::npos || text.substr(first, 6) != "<line " || ++lines <= kLinesKept)
            out.append(text);
        at = end;
    }
    return out;
}

// Each fixture goes as text to kb_xml and xml_parser, and to kb_binary as the binary form its
// loaded base writes; kb.bin in the corpus folder is only scratch.
void knowledgeSeeds() {
    for (const char* name : {"minimal.xml", "calc_kb.xml"}) {
        std::string xml = fuzz::readFile(fuzz::dataPath(std::string("knowledge/") + name));
        seed("kb_xml", name, xml);
        seed("xml_parser", name, xml);
        std::string bin = (root / "kb.bin").string();
        fuzz::knowledgeBase(name).WriteBinary(bin);
        seed("kb_binary", std::string(name) + ".bin", fuzz::readFile(bin));
        fs::remove(bin);
    }
    // The bundled knowledge base, when it has been generated, with a few lines
    // of each reference: the whole file is far beyond the targets' input size.
    std::string xml = thinnedReferences(fuzz::readFile(PELAM_CONTENT_DIR "/advisor.xml"));
    // Scratch files in the corpus folder, removed below whether or not the load succeeds.
    std::string path = (root / "kb.xml").string(), bin = (root / "kb.bin").string();
    std::ofstream(path, std::ios::binary) << xml;
    R_File bundled(&R_SuperTextFactory::instance());
    R_A_ErrorReporter reporter;
    // The bundled base is seeded only when its thinned text loads and writes a binary form.
    if (bundled.LoadXML(path, &reporter) && bundled.WriteBinary(bin)) {
        seed("kb_xml", "advisor.xml", xml);
        seed("kb_binary", "advisor.bin", fuzz::readFile(bin));
    }
    fs::remove(path);
    fs::remove(bin);
}

// The text blocks' fixture (tables, graphs, auxograms) as a whole in both forms.
void blockSeeds() {
    // knowledgeBase prefixes "knowledge/", so this name reaches the pages folder of the fixtures,
    // the same file read as text below.
    const R_File& kb = fuzz::knowledgeBase("../pages/blocks_kb.xml");
    seed("kb_xml", "blocks_kb.xml", fuzz::readFile(fuzz::dataPath("pages/blocks_kb.xml")));
    std::string bin = (root / "kb.bin").string();
    kb.WriteBinary(bin);
    seed("kb_binary", "blocks_kb.bin", fuzz::readFile(bin));
    fs::remove(bin);
}

// Every text of the texts' fixture in both forms, and the fixture as a whole.
void textSeeds() {
    const R_File& kb = fuzz::textsBase();
    seed("kb_xml", "texts_kb.xml", fuzz::readFile(fuzz::dataPath("pages/texts_kb.xml")));
    for (int i = 0; i < kb.getStatistics().getTextCount(); ++i) {
        const R_SuperText& text = *R_SuperText::of(kb.getText(i));
        // A 64 KiB zeroed buffer per text; the seed keeps only the getLength bytes the writer
        // reports.
        std::string xml(1 << 16, '\0');
        R_XMLTextOutputBuffer writer(xml.data(), xml.size());
        text.WriteXML(writer, kb);
        // Each text gives one seed per form, named by its id, so two texts with the same id would
        // share one file.
        seed("text_xml", text.Id().str(), xml.substr(0, writer.getLength()));
        R_BufferOutputStream out;
        text.WriteBinary(out);
        seed("text_binary", text.Id().str(), out.data());
    }
}

void probandSeeds() {
    static Pelam_Security security;
    const R_File& kb = fuzz::knowledgeBase("minimal.xml");
    R_Proband child(kb);
    fillChild(child);
    // One 64 KiB buffer serves both forms; n receives the length written, by reference for binary
    // and through a pointer for XML.
    std::string buffer(65536, '\0');
    size_t n = 0;
    child.writeBinaryBuffer(buffer.data(), n, buffer.size());
    seed("proband_binary", "child", buffer.substr(0, n));
    child.writeXMLBuffer(buffer.data(), &n, buffer.size());
    // buffer and n now hold the XML form, which the export seed below embeds as the first
    // candidate's proband element.
    seed("proband_xml", "child", buffer.substr(0, n));
    // An export file of the predecessor program with that child, in CP852.
    seed("import_list", "export",
         "<?xml version=\"1.0\" encoding=\"cp852\"?>\n<import_list><import_info>Tarn 2</import_info>"
         "<import_proband><name>Nov\xA0k Ji\xFD\xA1</name><address>Brno</address><diagnosis>d</diagnosis>"
         "<comment>c &amp; d</comment><proband>" + buffer.substr(0, n) + "</proband></import_proband>"
         "<import_proband><proband><info sex=\"male\"/></proband></import_proband></import_list>\n");
    // Writes the database once per form at the same path, seeds the file, and removes it before
    // the next form.
    for (bool binary : {true, false}) {
        std::string path = (root / "db").string();
        R_A_SimpleDB db(security, kb, path, binary, nullptr);
        int i = db.addRecord(1);
        db.setText(i, 0, "Novak & syn");
        // Fills the proband of the first record in place; the second record has only its text.
        fillChild(*db.getProband(i));
        int j = db.addRecord(2);
        db.setText(j, 0, "\x8Ailhav\xFD");
        db.save();
        seed(binary ? "simpledb_binary" : "simpledb_xml", "db", fuzz::readFile(path));
        fs::remove(path);
    }
}

// The object list carries a name and two fixture files under the names it stores them by.
void binarySeeds() {
    R_BinaryObjectList list;
    list.setName("update 1");
    list.addFile(fuzz::dataPath("knowledge/minimal.xml"), "kb/minimal.xml");
    list.addFile(fuzz::dataPath("knowledge/calc_kb.xml"), "calc.xml");
    R_BufferOutputStream objects;
    list.write(objects);
    seed("binary_object_list", "list", objects.data());

    R_List items;
    // Both fragments are parsed with no error reporter.
    items.parseXML("<item value=\"1\">I</item><item value=\"2.5\">II &amp; III</item>", nullptr);
    R_Interval range;
    range.parseXML("<min boundary=\"closed\">30</min><max>250</max>", nullptr);
    // Reference data for kinds 2 to 4: two samples of x and sd lines, then one with a percentile
    // list and perc lines.
    const char* lines[] = {
        "<line x=\"0\"><x>50</x><sd>2</sd></line><line x=\"18\"><x>176</x><sd>7</sd></line>",
        "<line x=\"0\"><x>3</x><sd>0.2</sd></line><line x=\"2\"><x>3.2</x><sd>0.3</sd></line>",
        "<percentiles><list><item value=\"3\">P3</item><item value=\"50\">P50</item>"
        "<item value=\"97\">P97</item></list></percentiles>"
        "<line x=\"0\"><perc>45 50 55</perc></line><line x=\"1\"><perc>70 75 80</perc></line>"};
    R_Equation equation;
    equation.LoadText("HEIGHT:SD:LAST_DEFINED + (WEIGHT / 2) ^ 2",
                      fuzz::knowledgeBase("minimal.xml").getStatistics());
    // Each value_binary seed is a kind byte followed by that kind's binary form: 0 list, 1
    // interval, 2 to 4 reference data, 5 equation; kind 3 is byte 3 then R_RefData(1) loaded from
    // lines[1].
    for (int kind = 0; kind < 6; ++kind) {
        R_BufferOutputStream out;
        out.putByte(static_cast<unsigned char>(kind));
        if (kind == 0) items.write(out);
        if (kind == 1) range.write(out);
        if (kind >= 2 && kind <= 4) {
            R_RefData data(kind - 2);
            data.loadXML(lines[kind - 2], nullptr);
            data.writeBinary(out);
        }
        if (kind == 5) equation.WriteBinary(out);
        seed("value_binary", "kind" + std::to_string(kind), out.data());
    }
}
}  // namespace

// Graph blocks of the graph fixture, as XML (first byte even) and binary (odd).
void graphSeeds() {
    // The first sample holds reference data, two plots, one with an arrow, a target point, a
    // target range and a condition.
    const char* blocks[] = {
        "<refdata show=\"yes\"/><plot method=\"HEIGHT\" connect=\"yes\"/>"
        "<plot method=\"HEIGHT\" arrow=\"WEIGHT\" type=\"secondary\"/>"
        "<targetpoint name=\"Mother\" method=\"MOTHER_HEIGHT\"/><targetrange>"
        "<targetpoint name=\"lo\" method=\"MOTHER_HEIGHT - 5\"/><targetpoint name=\"hi\" "
        "method=\"MOTHER_HEIGHT + 5\"/></targetrange><condition if=\"MALE\"/>",
        "<refdata sex=\"female\" age=\"1\" x_from=\"0\" x_to=\"4\" show=\"yes\"/><plot method=\"HEIGHT\"/>",
        "<plot method=\"HEIGHT:SD\" connect=\"yes\" size=\"small\"/>"};
    R_File kb;
    R_A_ErrorReporter reporter;
    // Loaded here on its own; a fixture that fails aborts the run.
    if (!kb.LoadXML(fuzz::dataPath("graphs/graph_kb.xml"), &reporter)) std::abort();
    // Variables 1 (HEIGHT) and, with 0x20, SD units.
    const unsigned char heads[] = {2, 2, 2 | 0x20};
    for (size_t i = 0; i < 3; ++i) {
        // The XML seed is the head byte followed by the block's text, as the target splits it.
        seed("graph_block", "xml" + std::to_string(i), std::string(1, char(heads[i])) + blocks[i]);
        // Built with the first argument the target derives from bit 0x20, then written in binary
        // under the head with bit 0 set, so 0x22 becomes 0x23.
        R_GraphBlockData block(heads[i] & 0x20 ? 1 : 0, 10, 1);
        // A sample that does not load aborts, so no binary seed is written from an unloaded block.
        if (!block.loadXML(blocks[i], kb, &reporter)) std::abort();
        R_BufferOutputStream out;
        block.writeBinary(out);
        seed("graph_block", "bin" + std::to_string(i), std::string(1, char(heads[i] | 1)) + out.data());
    }
}

int main(int argc, char** argv) {
    // Installed first, as every seed below reads or writes files; a call with other than one
    // argument returns 2.
    R_PlatformServices::install();
    if (argc != 2) return 2;
    root = argv[1];
    graphSeeds();
    knowledgeSeeds();
    textSeeds();
    blockSeeds();
    probandSeeds();
    binarySeeds();
    // These join the two knowledge-base texts that knowledgeSeeds already put in xml_parser.
    seeds("xml_parser",
          {"<a><b x=\"1\">t&amp;<c>u</c></b><c/></a>",
           "<?xml version='1.0'?><!-- c --><a y='1'><b>bad</b></a>", "<a><b><b>x</b>&#x10D;</b></a>"});
    // The last sample begins with '<', so the formula target reads it as compute elements.
    seeds(
        "formula",
        {"HEIGHT", "HEIGHT / 100", "WEIGHT - HEIGHT:NOW", "BMI:SD:LAST_DEFINED", "HEIGHT:X_WINDOW[1]",
         "HEIGHT:AGE_WINDOW[2]:N", "HEIGHT:ABOVEOR[95]", "PSD(HEIGHT:P) + SDP(1.5)",
         "ABS(WEIGHT:SLOPE) ^ 0.5", "STAGE:LAST_DEFINED", "VELOCITY:AVG", "BIRTH_KG gt 3 and male",
         "<compute if=\"HEIGHT:N gt 2 and not female\">HEIGHT:STDEV</compute><compute>AGE_TODAY</compute>"});
    // Raw HTTP requests, one of them a POST with a form body.
    seeds("request", {"GET /htm?_page=start&_random=5 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                      "POST /htm HTTP/1.1\r\nContent-Length: 30\r\n\r\n_p_id=%401&_p_name=Nov%E1k+Jan&x=",
                      "GET /htm?_cmd=save&_m_age=3.5&_graph_width=640&a=b&a=c HTTP/1.0\r\n\r\n"});
    seeds("setup", {"port-number = 8080\n; comment\n# comment\nknowledge-file-name = {kb.bin}\n",
                    "html-document-start = {<html>\n<body \\} >}\r\nlog-level=3\r\n", "{temp dir} = x\n"});
    seeds("profile",
          {"[Section]\nName=1\nOther = \"two \"\n", "; comment\nTop=x\n[Other]\nName=a\\nb\n[section]\n"});
    seeds("static_files",
          {"/_tmp/graph1.png", "/_kb/help.htm", "/_pg/style.css", "/_pg/../x.css", "/_tmp/.hidden"});
    // The bundled pages, their settings files and style list.
    for (const auto& entry : fs::directory_iterator(PELAM_SOURCE_DIR "/content/pages")) {
        if (!entry.is_regular_file()) continue;  // the shared fragments' folder
        std::string name = entry.path().filename().string();
        std::string ext = entry.path().extension().string();
        // Pages ending in .htm seed template; every other regular file, such as a style list,
        // seeds setup.
        seed(ext == ".htm" ? "template" : "setup", name, fuzz::readFile(entry.path().string()));
    }
    return 0;
}
