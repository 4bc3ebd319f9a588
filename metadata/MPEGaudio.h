#pragma once
// Looks at an MPEG audio file without decoding it: the first frame after the ID3v2 tag, a
// Xing or VBRI header in it, and what follows from them (bit rate, sample rate, duration).
#include "ID3v1.h"
#include "ID3v2.h"

#include <QString>

namespace metadata
{

struct FrameData {
    bool Found = false;
    qint32 Position = 0; // offset from the end of the file's first ID3v2 tag
    quint16 Size = 0;
    bool Xing = false; // the six bytes after the header are all zero
    quint8 Data[4] = {0, 0, 0, 0};
    quint8 VersionID = 0;
    quint8 LayerID = 0;
    bool ProtectionBit = false;
    quint16 BitRateID = 0;
    quint16 SampleRateID = 0;
    bool PaddingBit = false;
    bool PrivateBit = false;
    quint8 ModeID = 0;
    quint8 ModeExtensionID = 0;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    quint8 EmphasisID = 0;
};

struct VBRData {
    bool Found = false;
    char ID[4] = {0, 0, 0, 0}; // "Xing" or "VBRI"; "Info" (not Found) for a constant-rate file
    qint32 Frames = 0;
    qint32 Bytes = 0;
    quint8 Scale = 0;
    QByteArray VendorID;
};

class TMPEGaudio
{
public:
    TMPEGaudio();
    virtual ~TMPEGaudio();
    TMPEGaudio(const TMPEGaudio &) = delete;
    TMPEGaudio &operator=(const TMPEGaudio &) = delete;

    bool ReadFromFile(const QString &FileName);

    qint64 FileLength() const { return FFileLength; }
    const VBRData &VBR() const { return FVBR; }
    const FrameData &Frame() const { return FFrame; }
    const TID3v1 &ID3v1() const { return FID3v1; }
    const TID3v2 &ID3v2() const { return FID3v2; }
    QString Version() const;
    QString Layer() const;
    QString ChannelMode() const;
    QString Emphasis() const;
    quint16 BitRate() const;
    quint16 SampleRate() const;
    qint32 Frames() const;
    double Duration() const;
    quint8 EncoderID() const;
    QString Encoder() const;
    bool Valid() const;

    // Buffer size of each look into the file and the offsets a frame search tries.
    static constexpr int kBufferSize = 3458;
    static constexpr int kSearchOffsets = 1729;

    // The frame-header pieces, public for their table tests.
    static bool HeaderIsValid(const quint8 *b);
    static FrameData UnpackHeader(const quint8 *b);
    static quint16 BitRateOf(const FrameData &f);
    static quint16 SampleRateOf(const FrameData &f);
    static int CoefficientOf(const FrameData &f);
    static quint16 FrameLengthOf(const FrameData &f);
    static int VbrOffsetOf(const FrameData &f);

private:
    void ResetState();
    void ScanForFrame(const quint8 *buffer);
    void LocateVbrHeader(const quint8 *buffer, int frameStart);
    void ParseXingHeader(const quint8 *x);
    void ParseVbriHeader(const quint8 *v);
    qint64 AudioSize() const;
    bool HasFrameCount() const;
    quint8 GuessVbrEncoder() const;
    quint8 GuessCbrEncoder() const;

    qint64 FFileLength = 0;
    QByteArray FVendorID;
    VBRData FVBR;
    FrameData FFrame;
    TID3v1 FID3v1;
    TID3v2 FID3v2;
};

// eh_vbr: an ".mp3" file that the reader accepts as valid and that carries a Xing or VBRI
// header; its stream is then opened with the pre-scan. Leaves the reader holding the file.
bool eh_vbr(TMPEGaudio &MPEGaudio, const QString &arquivo);

} // namespace metadata
