// The fingerprint of a model file: FNV-1a of its bytes, a CR that ends a
// line left out, whether the file comes whole or in pieces.
#include "model/model_fingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

unsigned long long fingerprint_of(const std::string &text, size_t piece)
{
    struct model_fingerprint state;
    model_fingerprint_begin(&state);
    for (size_t at = 0; at < text.size(); at += piece)
        model_fingerprint_add(&state, text.data() + at, std::min(piece, text.size() - at));
    return model_fingerprint_end(&state);
}

TEST(ModelFingerprint, IsFnv1aOfTheTextWithLineEndsAsLf)
{
    EXPECT_EQ(0xcbf29ce484222325ULL, fingerprint_of("", 1));
    EXPECT_EQ(0xaf63dc4c8601ec8cULL, fingerprint_of("a", 1));  // FNV-1a's published value
    const std::string lf = "svm_type c_svc\nrho 0.5\n", crlf = "svm_type c_svc\r\nrho 0.5\r\n";
    for (size_t piece : {1, 2, 3, 100}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(fingerprint_of(lf, 100), fingerprint_of(lf, piece));
        EXPECT_EQ(fingerprint_of(lf, 100), fingerprint_of(crlf, piece));
        // A CR that ends no line counts, at the end of the text too.
        EXPECT_NE(fingerprint_of(lf, 100), fingerprint_of("svm_type c_svc\r\rnrho 0.5\n", piece));
        EXPECT_NE(fingerprint_of("a", 1), fingerprint_of("a\r", piece));
        EXPECT_NE(fingerprint_of(lf, 100), fingerprint_of("svm_type c_svc\nrho 0.6\n", piece));
    }
}

}  // namespace
