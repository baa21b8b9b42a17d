// The pictures tool run on descriptions of its own: each picture comes out
// as 5-6-5 values (blue in the top bits) of what the kit drew where the
// description put it, groups moved by their offsets, with its bitmap and
// its case of pui_picture; a faulty description stops the tool with the
// line at fault.
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"

namespace {

const std::string kTool = std::string(VEK_BINARY_DIR) + "/tools/pictures/gen_pictures";

// GoogleTest builds a new fixture for each test, so each has its own folder. Within a test, run()
// overwrites the description and the messages of the run before.
class GenPictures : public ::testing::Test {
protected:
    GenPictures() : dir_(false) {}
    // Runs the tool on the description; its exit status, its messages in err.
    int run(const std::string& description, std::string* err = nullptr) {
        // The temporary stream closes at the end of this statement, so the description is fully
        // written before the tool reads it.
        std::ofstream(dir_.file("pictures.txt")) << description;
        const std::string cmd = kTool + " " + dir_.file("pictures.txt") + " " + dir_.file("out.cpp") + " 2>" +
                                dir_.file("err.txt");
        // This is the raw status from system(), not the tool's exit code: zero means a clean exit,
        // and other values are good for nothing more than a comparison with zero.
        const int status = std::system(cmd.c_str());
        if (err) *err = read("err.txt");
        return status;
    }
    // A file that does not exist reads as an empty string, so a missing output shows up as a
    // failed comparison in the test.
    std::string read(const std::string& name) {
        std::ifstream in(dir_.file(name));
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The values of the picture's array in the output.
    std::vector<unsigned> pixels(const std::string& name) {
        const std::string out = read("out.cpp");
        const size_t from = out.find("const uint16_t " + name + "_pixels[] = {");
        // When the array is not found, from is npos and this search fails too; the empty result
        // then differs from any expected picture.
        const size_t to = out.find("};", from);
        std::vector<unsigned> v;
        if (from == std::string::npos || to == std::string::npos) return v;
        const std::string body = out.substr(from, to - from);
        // Matches exactly four upper-case digits after 0x; values written in another form would be
        // left out of the result.
        const std::regex hex("0x([0-9A-F]{4})");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator(); ++it)
            v.push_back(static_cast<unsigned>(std::stoul((*it)[1].str(), nullptr, 16)));
        return v;
    }
    vek_test::temp_app_dir dir_;
};

TEST_F(GenPictures, EachPictureIsWhatTheKitDrewWhereTheDescriptionPutIt) {
    // The dot fills columns and rows 0 to 1, both ends included. Offset 1 1 moves it to columns 1
    // to 2 and rows 1 to 2, offset 4 2 to columns 4 to 5 and rows 2 to 3. The line covers columns
    // 0 to 2 of row 3.
    ASSERT_EQ(run("# a group drawn twice at two offsets\n"
                  "group dot\n"
                  "  fill 0 0 1 1\n"
                  "end\n"
                  "picture sample 6 4 0x0000FF   # red\n"
                  "  colour 0xFF0000\n"
                  "  draw dot 1 1\n"
                  "  colour 0x00FF00\n"
                  "  draw dot 4 2\n"
                  "  colour 0xFFFFFF\n"
                  "  line 0 3 2 3\n"
                  "end\n"
                  "picture second_one 2 1 0x808080\n"
                  "end\n"),
              0)
        << read("err.txt");
    // Descriptions give colours with red in the low byte, so 0x0000FF becomes 0x001F and 0xFF0000
    // becomes 0xF800.
    const unsigned R = 0x001F, B = 0xF800, G = 0x07E0, W = 0xFFFF;
    const std::vector<unsigned> want = {R, R, R, R, R, R,  //
                                        R, B, B, R, R, R,  //
                                        R, B, B, R, G, G,  //
                                        W, W, W, R, G, G};
    EXPECT_EQ(pixels("sample"), want);
    // An empty picture is all background. Each 0x80 keeps its top bits, 16 of 31 for red and blue
    // and 32 of 63 for green: 16 << 11 | 32 << 5 | 16 is 0x8410.
    EXPECT_EQ(pixels("second_one"), (std::vector<unsigned>{0x8410, 0x8410}));
    const std::string out = read("out.cpp");
    // The 12 is the bytes in a row, 6 pixels of 2 bytes each, and the 16 is the bits in a pixel.
    EXPECT_NE(out.find("const GUI_BITMAP sample{6, 4, 12, 16, reinterpret_cast<const U8*>(sample_pixels), nullptr, "
                       "&GUI_DRAW_BMP565, \"sample\"};"),
              std::string::npos)
        << out;
    // The case label is the picture's name in upper case, while the returned bitmap keeps the name
    // as written.
    EXPECT_NE(out.find("case PUI_PICTURE_SAMPLE: return &sample;"), std::string::npos);
    EXPECT_NE(out.find("case PUI_PICTURE_SECOND_ONE: return &second_one;"), std::string::npos);
}

TEST_F(GenPictures, AFaultyDescriptionStopsTheToolWithTheLineAtFault) {
    struct case_t {
        const char* description;
        const char* message;
    };
    const case_t cases[] = {
        {"picture p 4 4 0\n  circel 1 1 1\nend\n", ":2: no drawing called circel"},
        {"picture p 4 4 0\n  draw nothing\nend\n", ":2: no group nothing"},
        {"picture p 4 4 0\n  line 1 2 3\nend\n", ":2: line takes 4 values"},
        {"picture p 4 4 0\n  fill 1 x 2 2\nend\n", ":2: not a number: x"},
        {"picture p 4 4 0\n  text 1 1 middle \"A\"\nend\n", ":2: no alignment middle"},
        {"picture p 4 4 0\n  text 1 1 left \"A\nend\n", ":2: a text without its closing quote"},
        {"picture p 4 4 0\n  font gb99\nend\n", ":2: no face gb99"},
        {"picture p 4 4 0\n  line 0 0 1 1\n", ":0: the picture p has no end"},
        {"picture p 0 4 0\nend\n", ":1: a size off the screen"},
        {"line 0 0 1 1\n", ":1: a drawing line outside a picture or group"},
        {"group g\n  draw g\nend\npicture p 4 4 0\n  draw g\nend\n", ":2: groups drawn within each other too deep"},
    };
    for (const case_t& c : cases) {
        // The trace adds the description to a failure, since every case fails at the same two
        // checks.
        SCOPED_TRACE(c.description);
        std::string err;
        EXPECT_NE(run(c.description, &err), 0);
        // Searched for rather than compared whole, so a folder path in front of pictures.txt does
        // not matter.
        EXPECT_NE(err.find(std::string("pictures.txt") + c.message), std::string::npos) << err;
    }
}

}  // namespace
