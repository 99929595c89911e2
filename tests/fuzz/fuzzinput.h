#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What each harness defines: libFuzzer calls it with every input it makes, the replay program
// with every saved one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The bytes of one fuzz input, taken apart by the harness: the content from the front, and the
// choices (lengths, cut points, limits) from the back, so that a byte of content is never also
// read as a choice and the fuzzer can change either without disturbing the other.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : bytes(reinterpret_cast<const char *>(data)), front(0), back(qsizetype(size))
    {}

    bool isEmpty() const { return front >= back; }
    qsizetype remaining() const { return back - front; }

    // A choice from the back: one byte, 0 once the input is used up.
    unsigned takeChoice()
    {
        if (isEmpty())
            return 0;
        return static_cast<unsigned char>(bytes[--back]);
    }
    // Two choices, the first the high byte: taken one after the other, so that every compiler
    // reads a saved input alike.
    unsigned takeChoice16()
    {
        const unsigned high = takeChoice();
        return high << 8 | takeChoice();
    }

    // The length of the next piece: mostly short, now and then up to 32 Ki.
    qsizetype takeLength()
    {
        const unsigned first = takeChoice();
        if (first < 0xC0)
            return qsizetype(first % 64) + 1;
        return qsizetype(((first & 0x3F) << 9) | (takeChoice() << 1)) + 1;
    }

    // Up to `length` bytes of content from the front.
    QByteArray takeBytes(qsizetype length)
    {
        length = qMin(length, remaining());
        const QByteArray taken(bytes + front, length);
        front += length;
        return taken;
    }
    QByteArray takeRest() { return takeBytes(remaining()); }

    // A piece of content of a length chosen from the back.
    QByteArray takePiece() { return takeBytes(takeLength()); }

private:
    const char *bytes;
    qsizetype front;
    qsizetype back;
};

// Stops the harness with a message when a property does not hold: libFuzzer, and the replay
// program alike, report the abort with the input that caused it.
// The application object the program's classes expect, made once for every input of the run.
void startFuzzApplication();

[[noreturn]] void fuzzFailure(const char *what, const QString &detail = QString());

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailure(#condition, (detail));                                                     \
    } while (false)

// The text as a readable line for a failure message: every character outside printable ASCII
// as its code.
QString describe(const QString &text);
QString describe(const QByteArray &bytes);
