// The voice-chunk codec of the agent's spoken answers: 16-bit mono PCM at 24000 Hz in 20 ms Opus
// frames. The framed stream is a run of packets, each a 2-byte little-endian length and that many
// bytes of one Opus packet, with nothing else between; a chunk of it may end or begin inside a
// packet, and the decoder keeps the part until the rest arrives.
#pragma once

#include "CoreMinimal.h"

struct OpusEncoder;
struct OpusDecoder;

class VORNICRIZIZIRI_API FVornicOpusAudioCodec
{
public:
	static constexpr int32 SampleRate = 24000;
	static constexpr int32 BitRate = 24000;
	static constexpr int32 FrameSamples = 480;
	static constexpr int32 FrameBytes = FrameSamples * 2;
	static constexpr int32 MaxPacketBytes = 4000;

	FVornicOpusAudioCodec() = default;
	~FVornicOpusAudioCodec();
	FVornicOpusAudioCodec(const FVornicOpusAudioCodec&) = delete;
	FVornicOpusAudioCodec& operator=(const FVornicOpusAudioCodec&) = delete;

	// Appends one framed packet for every whole frame of PCM there is; the rest waits.
	void EncodePcm(const TArray<uint8>& Pcm, TArray<uint8>& OutFramed);
	// Encodes what waits as one last frame, padded with silence.
	void FlushEncoder(TArray<uint8>& OutFramed);
	// Appends the PCM of every whole packet there is; a packet that does not decode is skipped.
	void DecodeFramed(const TArray<uint8>& Framed, TArray<uint8>& OutPcm);
	// A fresh start for a new answer.
	void ResetEncoder();
	void ResetDecoder();

	int32 NumPendingPcmBytes() const { return PendingPcm.Num(); }
	int32 NumPendingFramedBytes() const { return PendingFramed.Num(); }

private:
	bool EnsureEncoder();
	bool EnsureDecoder();
	void DestroyEncoder();
	void DestroyDecoder();
	void EncodeFrame(const uint8* Frame, TArray<uint8>& OutFramed);

	OpusEncoder* Encoder = nullptr;
	OpusDecoder* Decoder = nullptr;
	TArray<uint8> PendingPcm;
	TArray<uint8> PendingFramed;
};
