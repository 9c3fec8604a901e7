// A relay's welcome longer than a relay socket takes whole (FVornicRelaySocket::MaxTextFrameBytes),
// read as its pieces arrive into a shorter text that every reader of a welcome reads alike. The
// relay lists every peer in it with what the peer's hello said of itself, so that any peer could
// make each newcomer's welcome too long to take (a name of a million characters); the readers of a
// peer object read the fields of FVornicRelayPeer (FVornicRelayPeer::Keys), and cut its name
// shorter still. So, as it is read: every string is cut to the characters it is made with
// (FieldCharsFromSettings: MaxFieldChars unless set); each object of "peers" keeps only those fields
// (one that holds an array or an object, as null; one the readers refuse, as a number out of range
// or a control character in a string, left out as the peer's own fault), and "peers" only its
// objects; a member named, or a number or
// word, longer than 64 bytes, and white space, go. What each peer object keeps of the fields its
// hello gave is bounded in bytes as kept (PeerBytesFromSettings: MaxPeerBytes unless set): a string
// is cut where its next character would pass that, a number or word left out; the relay's own
// fields (FVornicRelayPeer::RelayKeys) are kept once each whatever the others took, so that the
// largest crowd a member lists fits a frame with every field at its cut. Refused: anything but a
// welcome (the relay's own frame: "t" "welcome" and no "from" at its top level), a text that is no
// JSON object or that the readers refuse outside its peers' fields, and a welcome whose cut text is
// still longer than MaxBytes. (Names given twice are left to the welcome's readers.) Not thread-safe: one text
// at a time, on the socket's network thread.
#pragma once

#include "CoreMinimal.h"

#include <string>
#include <vector>

class VORNICRIZIZIRI_API FVornicLongWelcome
{
public:
	FVornicLongWelcome(int32 InFieldChars, int64 InPeerBytes, int64 InMaxBytes);

	// The next piece of the text's UTF-8 bytes, split anywhere; false once the text is refused.
	bool Read(const char* Utf8, SIZE_T Size);
	// After the last piece: the cut text of a welcome read whole; false for anything else. Either
	// way it starts over for the next text.
	bool Finish(FString& OutText);

	// What each string of a long welcome keeps, in characters: far more than any field of a peer
	// needs (a display name keeps 64), so that a welcome reads as it would uncut. Engine ini
	// [VornicRelayLimits] MaxWelcomeFieldChars.
	static constexpr int32 MaxFieldChars = 4096;
	static int32 FieldCharsFromSettings();
	// What each peer object keeps of its hello's fields, in bytes as kept: the lobby's 256 peers and
	// 8 more of the host's, every field at this, fit a frame (8 MiB) with room to spare. Engine ini
	// [VornicRelayLimits] MaxWelcomePeerBytes.
	static constexpr int64 MaxPeerBytes = 24 * 1024;
	static int64 PeerBytesFromSettings();

private:
	// What becomes of a value and of what it holds.
	enum class EMode : uint8
	{
		Copy,
		// The array of the top level's "peers", and one of its objects.
		Peers,
		Peer,
		// A field of a peer: a scalar is copied, an array or object becomes null.
		PeerField,
		Skip,
	};
	enum class EExpect : uint8
	{
		Value,
		ValueOrEnd,
		NameOrEnd,
		Name,
		Colon,
		CommaOrEnd,
		Done,
	};
	// The string or other value being read (a scalar: a number, true, false, null).
	enum class EToken : uint8
	{
		None,
		Name,
		String,
		Scalar,
	};
	struct FLevel
	{
		bool bObject;
		EMode Mode;
		// It wrote an element or member (the next is written after a comma).
		bool bAny = false;
	};

	bool Step(char C);
	bool StartValue(char C);
	bool EndName();
	bool EndScalar();
	void StepString(char C);
	// A peer's field: whether what it wrote and More bytes fit what its peer may keep; what it
	// wrote charged once it ends (or the field left out when it does not fit); the field left out.
	bool FitsPeer(size_t More) const;
	void EndPeerField();
	void DropPeerField();
	void WriteSeparator();
	bool Refuse();
	bool Fits() const;
	void Reset();

	const int32 FieldChars;
	const int64 PeerBytes;
	const int64 MaxBytes;
	std::string Out;
	std::vector<FLevel> Levels;
	// Where the reading of the text stands, started over with each text.
	struct FAt
	{
		EExpect Expect = EExpect::Value;
		// The mode of the value expected next (of a member: as its name decided).
		EMode Next = EMode::Copy;
		bool bRefused = false;
		bool bWelcome = false;
		// The value expected next is the top level's "t".
		bool bTypeNext = false;
		// The token being read, and whether it is written.
		EToken Token = EToken::None;
		bool bWriting = false;
		bool bEscape = false;
		int32 HexLeft = 0;
		uint32 Hex = 0;
		// Of a string that is copied: the characters written, where the last began and whether it is
		// the first half of a pair written as an escape, and whether the rest is cut.
		int32 Chars = 0;
		size_t LastCharAt = 0;
		bool bLastHigh = false;
		bool bCut = false;
		// A name, the top level's "t" or a scalar as read (up to a little over the longest of
		// interest), whether it went past that, and whether the string read is the top level's "t".
		std::string Kept;
		bool bKeptPast = false;
		bool bKeepType = false;
		// The name, or what is written of the string, holds what the readers refuse.
		bool bBadText = false;
		// Of the peer object being read: the bytes its hello's fields may still keep, and the
		// relay's own keys it gave (bits by FVornicRelayPeer::Keys). Of its field being read: where
		// it starts in Out (at its separator), whether its object had written a field before it,
		// and whether it pays.
		int64 PeerLeft = 0;
		uint32 RelayKeysSeen = 0;
		size_t FieldStart = 0;
		bool bFieldAfterAny = false;
		bool bCharged = false;
	};
	FAt At;
};
