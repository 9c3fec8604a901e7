/*
 * Turns mono 16-bit PCM into Opus packets and back, each packet preceded by its length in two
 * bytes, low byte first. Input may be cut anywhere: PendingPcm and PendingFramed keep the
 * incomplete remainder for the next call. Encoder and decoder are created on first need, and
 * FlushEncoder has to be called at the end of a stream to get the last partial frame out.
 */
#include "AI/VornicOpusAudioCodec.h"

#include <opus.h>

#include <cstring>

FVornicOpusAudioCodec::~FVornicOpusAudioCodec()
{
	DestroyEncoder();
	DestroyDecoder();
}

void FVornicOpusAudioCodec::DestroyEncoder()
{
	if (Encoder)
	{
		opus_encoder_destroy(Encoder);
		Encoder = nullptr;
	}
}

void FVornicOpusAudioCodec::DestroyDecoder()
{
	if (Decoder)
	{
		opus_decoder_destroy(Decoder);
		Decoder = nullptr;
	}
}

bool FVornicOpusAudioCodec::EnsureEncoder()
{
	if (Encoder)
	{
		return true;
	}
	int Error = OPUS_OK;
	Encoder = opus_encoder_create(SampleRate, 1, OPUS_APPLICATION_VOIP, &Error);
	// A refused bit rate counts as failure too, so a half-configured encoder is never kept and the
	// next call tries afresh.
	if (Error != OPUS_OK || !Encoder || opus_encoder_ctl(Encoder, OPUS_SET_BITRATE(BitRate)) != OPUS_OK)
	{
		DestroyEncoder();
		return false;
	}
	return true;
}

bool FVornicOpusAudioCodec::EnsureDecoder()
{
	if (Decoder)
	{
		return true;
	}
	int Error = OPUS_OK;
	Decoder = opus_decoder_create(SampleRate, 1, &Error);
	if (Error != OPUS_OK || !Decoder)
	{
		DestroyDecoder();
		return false;
	}
	return true;
}

void FVornicOpusAudioCodec::EncodeFrame(const uint8* Frame, TArray<uint8>& OutFramed)
{
	opus_int16 Samples[FrameSamples];
	for (int32 I = 0; I < FrameSamples; ++I)
	{
		// Builds the sample from low and high byte, whatever the platform's byte order: 0x34, 0x12
		// gives 0x1234.
		Samples[I] = static_cast<opus_int16>(uint16(Frame[2 * I]) | (uint16(Frame[2 * I + 1]) << 8));
	}
	unsigned char Packet[MaxPacketBytes];
	const opus_int32 Length = opus_encode(Encoder, Samples, FrameSamples, Packet, MaxPacketBytes);
	if (Length > 0)
	{
		// A length of 300 is written as 0x2C, 0x01. A failed encode writes neither length nor
		// data, so the framing stays intact.
		OutFramed.Add(uint8(Length & 0xff));
		OutFramed.Add(uint8((Length >> 8) & 0xff));
		OutFramed.Append(Packet, int32(Length));
	}
}

void FVornicOpusAudioCodec::EncodePcm(const TArray<uint8>& Pcm, TArray<uint8>& OutFramed)
{
	if (!EnsureEncoder())
	{
		return;
	}
	PendingPcm.Append(Pcm);
	int32 Offset = 0;
	while (PendingPcm.Num() - Offset >= FrameBytes)
	{
		EncodeFrame(PendingPcm.GetData() + Offset, OutFramed);
		Offset += FrameBytes;
	}
	if (Offset > 0)
	{
		PendingPcm.RemoveAt(0, Offset);
	}
}

void FVornicOpusAudioCodec::FlushEncoder(TArray<uint8>& OutFramed)
{
	if (PendingPcm.IsEmpty())
	{
		return;
	}
	if (!EnsureEncoder())
	{
		PendingPcm.Reset();
		return;
	}
	// EncodePcm leaves less than one frame here, so this only ever lengthens the buffer, filling
	// it up with silence.
	PendingPcm.SetNumZeroed(FrameBytes);
	EncodeFrame(PendingPcm.GetData(), OutFramed);
	PendingPcm.Reset();
}

void FVornicOpusAudioCodec::DecodeFramed(const TArray<uint8>& Framed, TArray<uint8>& OutPcm)
{
	if (!EnsureDecoder())
	{
		return;
	}
	PendingFramed.Append(Framed);
	int32 Offset = 0;
	while (PendingFramed.Num() - Offset >= 2)
	{
		const int32 Length = int32(PendingFramed[Offset]) | (int32(PendingFramed[Offset + 1]) << 8);
		// The packet is not complete yet; its length bytes stay in the buffer and are read again
		// next time.
		if (PendingFramed.Num() - Offset - 2 < Length)
		{
			break;
		}
		opus_int16 Samples[FrameSamples];
		// A zero length yields no samples, and a negative error code skips the loop below; either
		// way the packet is stepped over.
		const int Decoded = Length > 0 ? opus_decode(Decoder, PendingFramed.GetData() + Offset + 2, Length, Samples, FrameSamples, 0) : 0;
		for (int I = 0; I < Decoded; ++I)
		{
			const uint16 Value = static_cast<uint16>(Samples[I]);
			OutPcm.Add(uint8(Value & 0xff));
			OutPcm.Add(uint8(Value >> 8));
		}
		Offset += 2 + Length;
	}
	if (Offset > 0)
	{
		PendingFramed.RemoveAt(0, Offset);
	}
}

void FVornicOpusAudioCodec::ResetEncoder()
{
	DestroyEncoder();
	PendingPcm.Reset();
	EnsureEncoder();
}

void FVornicOpusAudioCodec::ResetDecoder()
{
	DestroyDecoder();
	PendingFramed.Reset();
	EnsureDecoder();
}
