// The relay's welcome and join as every member reads them, cut as they are read so that what a
// peer's hello said costs a member a bounded part: the relay lists each peer in them with what the
// peer's hello said of itself, so that any peer could make them as long and as heavy as a frame
// holds (a name of a million characters, an avatar of "{}" by the million), and a welcome longer
// than a relay socket takes whole (FVornicRelaySocket::MaxTextFrameBytes) is read as its pieces
// arrive. The readers of a peer object read the fields of FVornicRelayPeer (FVornicRelayPeer::Keys),
// and cut its name shorter still. So, as it is read: every string is cut to the characters it is
// made with (FieldCharsFromSettings: MaxFieldChars unless set); each peer object (of the welcome's
// "peers", or the join's "peer") keeps only those fields (one that holds an array or an object, as
// null; one the readers refuse, as a number out of range or a control character in a string, left
// out as the peer's own fault), and "peers" only its objects; a member named, or a number or word,
// longer than 64 bytes, and white space, go. What each peer object keeps of the fields its hello
// gave is bounded in bytes as kept (PeerBytesFromSettings: MaxPeerBytes unless set): a string is cut
// where its next character would pass that, a number or word left out; the relay's own fields
// (FVornicRelayPeer::RelayKeys) are kept once each whatever the others took. A welcome keeps only
// the peers a member lists (FVornicPeerListing), so that the largest crowd fits a frame with every
// field at its cut, however many the relay lists.
// A peer object is read by one rule for where it ends and for its fields, the rule a lax writer
// copies a hello's values by: a string to the next quote no backslash escapes, an array or object
// to its matching bracket (its strings skipped), anything else to the next comma, closing brace of
// the object or white space; a stray bracket or quote in a value costs that value. A peer object
// that cannot be told apart so is left out with the peers after it, and the relay's own fields
// after them are found from the frame's end (VornicRelayTail, in the text's last MaxTailBytes). Refused:
// anything but a welcome or join (the relay's own frame: "t" "welcome" or "join" and no "from" at
// its top level), a text that is no JSON object or that the readers refuse outside its peers, and
// one whose cut text is still longer than MaxBytes. After the peers, a name the relay gave before
// them, or one longer than any of the relay's, is a peer's value that ended the peers early: they
// are left out from there, as when a peer object cannot be read. (Other names given twice are left
// to the readers.)
// What needs no step of its own (what is skipped or past a cut, what a string copies as it is, a
// contained value to its end) is passed in runs, copied at once where it is kept, so that a welcome
// of a thousand filled peers (150 MB) reads at the speed of a scan.
// Not thread-safe: one text at a time, on the socket's network thread.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

#include <string>
#include <vector>

struct FVornicRelayPeer;

// Which peers of a welcome a member lists, as the welcome is read: the first MaxPeers peer objects,
// and past them at most MaxHostPeers more for which MayBeHost holds (the peer as kept, and whether
// the relay vouches for its peers: whether the first peer object names "verified"). It is called on
// the socket's network thread: it reads nothing but what it holds. MaxPeers 0: every peer is kept.
struct FVornicPeerListing
{
	int32 MaxPeers = 0;
	int32 MaxHostPeers = 0;
	TFunction<bool(const FVornicRelayPeer&, bool)> MayBeHost;
};

// What a peer object kept of a welcome or join cost to read: its bytes as they came, and the
// relay's peer id it names (-1: none).
struct FVornicPeerObjectCost
{
	int32 PeerId = -1;
	int64 Bytes = 0;
};

class VORNICRIZIZIRI_API FVornicLongWelcome
{
public:
	FVornicLongWelcome(int32 InFieldChars, int64 InPeerBytes, int64 InMaxBytes, FVornicPeerListing InListing = FVornicPeerListing());

	// The next piece of the text's UTF-8 bytes, split anywhere; false once the text is refused.
	bool Read(const char* Utf8, SIZE_T Size);
	// After the last piece: the cut text of a welcome or join read whole, and what each peer object
	// it kept cost (OutCosts, when given); false for anything else. Either way it starts over for
	// the next text.
	bool Finish(FString& OutText, TArray<FVornicPeerObjectCost>* OutCosts = nullptr);
	// A whole text: Read and Finish.
	bool Cut(const char* Utf8, SIZE_T Size, FString& OutText, TArray<FVornicPeerObjectCost>* OutCosts = nullptr);
	// The peer objects of the last text that could not be read (left out with those after them).
	int32 NumPeersLeftOut() const { return PeersLeftOut; }
	// Whether the last text, kept or refused, was the relay's welcome or join as far as it was read
	// (its top level's "t" said so, and no "from" came before the reading ended).
	bool WasPeerList() const { return bWasPeerList; }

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
	// Of a peer list that cannot be read to its end, the last bytes kept to find the relay's own
	// fields after it.
	static constexpr size_t MaxTailBytes = 64 * 1024;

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
	// The string or other value being read (a scalar: a number, true, false, null; a value of a peer
	// field that holds an array or object, passed to its matching bracket).
	enum class EToken : uint8
	{
		None,
		Name,
		String,
		Scalar,
		Contained,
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
	// A peer object begins, or has ended (kept when the listing keeps it).
	void BeginPeer(size_t Start, bool bAfterAny);
	void EndPeer();
	// The bytes from Utf8 on that need no step of their own, passed (their count; 0: the next byte
	// is stepped): of a contained value, of a string that is skipped or written, of a scalar.
	SIZE_T PassPlain(const char* Utf8, SIZE_T Size);
	SIZE_T PassContained(const char* Utf8, SIZE_T Size);
	SIZE_T PassSkipped(const char* Utf8, SIZE_T Size);
	SIZE_T PassWritten(const char* Utf8, SIZE_T Size);
	// Of a written string, the bytes at Utf8 of one plain byte (1) or a whole escape of the grammar
	// (2, or 6 of a hex one); 0 for anything else. Whether four hex digits name a pair's first half.
	static SIZE_T EscapeOrPlainBytes(const char* Utf8, SIZE_T Size);
	static bool IsHighHalf(const char* Digits);
	bool StepContained(char C);
	// The peers cannot be read on: they are left out from the peer being read; false when the text
	// is not within its peers.
	bool LosePeers();
	// The text's last MaxTailBytes bytes are kept (in Tail, a ring from TailAt once full).
	void KeepTail(const char* Utf8, SIZE_T Size);
	// At the end of a text whose peers were left out: the relay's fields after them, read.
	bool ReadTail();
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
	const FVornicPeerListing Listing;
	std::string Out;
	std::vector<FLevel> Levels;
	// The text's last bytes: what follows its peers when they are left out.
	std::string Tail;
	TArray<FVornicPeerObjectCost> Costs;
	// Of each peer of "peers" kept: where it starts in Out (at its separator) and whether its level
	// had written anything before it, where it ends in the text, and its cost's index. A peer that
	// runs past where the relay's fields after the peers begin is left out once they are found.
	struct FKeptPeer
	{
		size_t OutStart;
		bool bAfterAny;
		uint64 TextEnd;
		int32 CostIndex;
	};
	std::vector<FKeptPeer> KeptPeers;
	int32 PeersLeftOut = 0;
	bool bWasPeerList = false;
	// Where the reading of the text stands, started over with each text.
	struct FAt
	{
		EExpect Expect = EExpect::Value;
		// The mode of the value expected next (of a member: as its name decided).
		EMode Next = EMode::Copy;
		bool bRefused = false;
		// Its "t" says it is a welcome or a join.
		bool bPeerList = false;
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
		// The peer field being read (its index in FVornicRelayPeer::Keys, -1: none of them).
		int32 FieldKey = -1;
		// Of the peer object being read: where it starts in Out (at its separator) and whether its
		// level had written anything before it, where it started in the text, and the id it names.
		size_t PeerStart = 0;
		bool bPeerAfterAny = false;
		uint64 PeerFrom = 0;
		int32 PeerId = -1;
		// It is past the listing: nothing of it is kept.
		bool bPeerPassed = false;
		// Of the top level's member being read: where it starts in Out and whether one was written before.
		size_t MemberStart = 0;
		bool bMemberAfterAny = false;
		// Of "peers": where the peers kept so far end in Out, and whether it holds any.
		size_t PeersEnd = 0;
		bool bPeersAny = false;
		// The peers kept within the listing's first, and of those past it.
		int32 PeersKept = 0;
		int32 HostPeersKept = 0;
		// Whether the relay vouches for its peers, once the first peer object has said.
		bool bKindKnown = false;
		bool bVouches = false;
		// Of a contained value: the closing brackets awaited, and whether a string of it is read.
		std::string Awaited;
		bool bInString = false;
		bool bStringEscape = false;
		// The bytes read of the text.
		uint64 BytesRead = 0;
		// The peers were left out from the peer being read: what follows is kept in Tail; bLostList:
		// they were the welcome's "peers" (else the join's "peer").
		bool bLost = false;
		bool bLostList = false;
		size_t TailAt = 0;
		// The peers ("peers", or the join's "peer") have ended, and where their member began: what
		// the top level holds after them is the relay's, unless it cannot be read (the peers may have
		// ended early), and then the peers are left out from there.
		bool bPeersEnded = false;
		bool bPeersWereJoin = false;
		size_t PeersMemberStart = 0;
		bool bPeersMemberAfterAny = false;
		// The top level's names before the peers began (the relay's own, as the readers read them),
		// whether they have begun, and whether the relay's fields after them are read from the
		// frame's end.
		TArray<FString> HeadNames;
		bool bPeersBegun = false;
		bool bInTail = false;
	};
	FAt At;
};
