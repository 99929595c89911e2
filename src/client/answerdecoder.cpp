#include "answerdecoder.h"

#include "visibletext.h"

#include "platform/simd.h"

namespace {

// Length of the UTF-8 sequence that starts with this byte, or 0 if it cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the byte at position index of a sequence with this lead byte may stand there.
// The ranges of the second byte rule out overlong forms, surrogates and code points past U+10FFFF.
bool validContinuation(unsigned char lead, int index, unsigned char byte)
{
    if (index == 1) {
        if (lead == 0xE0)
            return byte >= 0xA0 && byte <= 0xBF;
        if (lead == 0xED)
            return byte >= 0x80 && byte <= 0x9F;
        if (lead == 0xF0)
            return byte >= 0x90 && byte <= 0xBF;
        if (lead == 0xF4)
            return byte >= 0x80 && byte <= 0x8F;
    }
    return byte >= 0x80 && byte <= 0xBF;
}

char32_t decodeSequence(const unsigned char *bytes, int length)
{
    if (length == 1)
        return bytes[0];
    char32_t value = bytes[0] & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i)
        value = (value << 6) | (bytes[i] & 0x3F);
    return value;
}

bool isPlainAscii(unsigned char byte)
{
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r' || byte == '\n';
}

#ifdef FW_SSE2
__m128i loadBlock(const unsigned char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// All ones in each byte from 0x20 to 0x7E. Moved up by 0x60, those are exactly the bytes that
// compare, as signed bytes, below 0x7F moved up alike: one addition and one comparison.
__m128i printableBytes(__m128i bytes)
{
    return _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x60)),
                          _mm_set1_epi8(char(0x7F + 0x60)));
}

// All ones in each byte that isPlainAscii() takes.
__m128i plainBytes(__m128i bytes)
{
    const __m128i layout = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                                        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    return _mm_or_si128(printableBytes(bytes), layout);
}

bool allOnes(__m128i mask)
{
    return _mm_movemask_epi8(mask) == 0xFFFF;
}
#endif

// Widens the plain ASCII bytes at the start into out and gives their count. Sixteen at a time
// where the processor allows, scanning and widening in one pass: nearly every byte of most
// answers is plain, and this is most of what decoding them costs. It may write up to fifteen
// characters past the count, so out must have room for size characters.
qsizetype takePlainAscii(const unsigned char *data, qsizetype size, char16_t *out)
{
    qsizetype i = 0;
#ifdef FW_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = loadBlock(data + i);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned plain = unsigned(_mm_movemask_epi8(plainBytes(bytes)));
        if (plain != 0xFFFF)
            return i + __builtin_ctz(~plain);
    }
#endif
    for (; i < size && isPlainAscii(data[i]); ++i)
        out[i] = data[i];
    return i;
}

// Sixty-four bytes a round where the processor allows. Nearly every round is printable through
// and through, and that is tested first and cheaply; only a round with something else in it is
// looked at for TAB, CR and LF.
bool allPlainAscii(const unsigned char *data, qsizetype size)
{
    qsizetype i = 0;
#ifdef FW_SSE2
    const auto plain = [data](qsizetype at) { return allOnes(plainBytes(loadBlock(data + at))); };
    for (; i + 64 <= size; i += 64) {
        const __m128i printable =
            _mm_and_si128(_mm_and_si128(printableBytes(loadBlock(data + i)),
                                        printableBytes(loadBlock(data + i + 16))),
                          _mm_and_si128(printableBytes(loadBlock(data + i + 32)),
                                        printableBytes(loadBlock(data + i + 48))));
        if (!allOnes(printable) && !(plain(i) && plain(i + 16) && plain(i + 32) && plain(i + 48)))
            return false;
    }
    for (; i + 16 <= size; i += 16) {
        if (!plain(i))
            return false;
    }
#endif
    for (; i < size; ++i) {
        if (!isPlainAscii(data[i]))
            return false;
    }
    return true;
}

} // namespace

bool AnswerDecoder::showsAsIs(const QByteArray &bytes) const
{
    return pending.isEmpty()
           && allPlainAscii(reinterpret_cast<const unsigned char *>(bytes.constData()),
                            bytes.size());
}

QString AnswerDecoder::decode(const QByteArray &arrival)
{
    const QByteArray bytes = pending.isEmpty() ? arrival : pending + arrival;
    pending.clear();

    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);

    qsizetype i = 0;
    while (i < size) {
        // Plain printable ASCII is nearly all of most answers: take it a run at a time, with
        // room for all that is left.
        const qsizetype done = out.size();
        out.resize(done + size - i);
        const qsizetype run =
            takePlainAscii(data + i, size - i, reinterpret_cast<char16_t *>(out.data()) + done);
        out.resize(done + run);
        if (run > 0) {
            i += run;
            continue;
        }
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            appendVisible(out, lead);
            ++i;
            continue;
        }
        const int length = sequenceLength(lead);
        int valid = length > 0 ? 1 : 0;
        while (valid > 0 && valid < length && i + valid < size
               && validContinuation(lead, valid, data[i + valid]))
            ++valid;
        if (length > 0 && valid == length) {
            appendVisible(out, decodeSequence(data + i, length));
            i += length;
        } else if (length > 0 && i + valid == size) {
            // A sequence cut off by the end of this arrival: the next one may complete it.
            pending = bytes.mid(i);
            break;
        } else {
            appendVisible(out, lead); // not UTF-8: the byte as Latin-1
            ++i;
        }
    }
    return out;
}

QString AnswerDecoder::flush()
{
    QString out;
    for (const char byte : std::as_const(pending))
        appendVisible(out, static_cast<unsigned char>(byte));
    pending.clear();
    return out;
}
