// Where a relay connection's frames are taken and read, and what they may cost this machine. A frame
// is taken on the socket's network thread as it arrives and judged there from its head, before
// anything of it is read: its sender is found (its share's key as the owner has listed it), the
// sender's budget pays for its length (bytes that refill with time, FVornicSenderShares: an account
// the relay vouches for keeps its budget, any other sender's is its connection's, so a reconnection
// brings no new burst). A frame whose opening names its sender as the relay stamps it pays before
// its text is scanned, and keeps paying when the scan refuses it; one whose opening names a sender
// past its budget is dropped by its length before its text is made or scanned (RefusesUnread); a
// frame of a sender the owner has not listed yet is paid for when it is handed over; the relay's own
// frames cost nothing. A sender pays for what its frames cost this machine, not for their
// characters: once a frame is read, what its price is beyond its length (PriceOf: the bytes of its
// model once made, of its compact form where it is never made, or the steps its reading took if
// they are more), so that a frame holding 48 bytes a character spends the budget 48 times as fast as
// one holding one; a frame the budget cannot pay then is dropped before it is made. A price is
// counted, never timed: one frame costs the same on a busy machine, a slow one and in an
// instrumented build. A new connection's frame that neither its earnings nor its start pay may
// wait a moment for its earnings (PaysAt).
// Past the cap on what waits a frame is shed or another is (below). The recognised host's frames go
// a way of their own, ahead of the others: a thread of their own reads them, and the game thread
// gets them first. Everything else goes one of two ways by its length, each read by threads of its
// own: the small frames (up to SmallFrameChars: poses, presence), the relay's own frames and posted
// work one way, by one thread, the longer frames of peers the other, so that a small frame is read
// while a long one is read or made; the longer frames are read by several threads at once (a
// sender's one at a time, so that its frames are paid for and judged in its order, and no more read
// ahead than one thread would), so that what waits behind them is read in a share of the time, and
// made whole by a thread of their own, so that they are read as they come while one is made. What was let go is freed by another thread, so that no reading
// waits for it. The reading threads serve every peer and run as their maker does (never below other
// programs); only the longer frames' making and the freeing run below it, and below the game thread,
// as what may wait. They are handed over in the order they were taken,
// but for what depends on nothing that waits (below): a relay frame says who is who (a peer joined
// or left), and the frames taken before it are judged as they were sent. No frame is handed over
// before a host's frame taken before it, nor any after posted work before that work.
// What may depend on what: a peer's frame depends on every frame of that peer taken before it (its
// frames apply in its order), on every relay frame and posted work taken before it, and on the host's
// frames taken before it; a relay frame or posted work depends on everything taken before it; and a
// peer's frame depends on other peers' frames taken before it (a reply to what another sent, an edit
// of what another made, the relay's order that every member applies alike) unless its owner says it
// stands alone (StandsAlone: a pose, which only moves its sender). So a small frame that stands alone
// goes past longer frames of other peers that cannot go yet (still read, made, or waiting for their
// sender's earnings); nothing else passes anything.
// So what waits ahead of a frame in the room's order is bounded by what it costs: the peers' frames
// in every way but the host's count there at their price (an unread one at its length; one handed
// over, while a frame taken before it was handed over still waits), and a frame read while the
// order with it would pass MaxOrderCostBytes is dropped before it is made if its sender's frames
// there, it among them, pass its share (the bound over the senders with frames there); one within
// its share is taken, and the sender most past its share then gives up its newest frame (never one
// being read or made) until what waits fits. A sender whose frames there cost little (a quiet
// guest's event) is never refused; it waits for at most the bound's worth of frames made, and for
// the reading of those taken before it (bounded by the cap on what waits, and shared among the
// longer frames' reading threads). A frame refused or given
// up costs its sender its price all the same (one frame costs the same whatever else waits), counts
// in NumShed, and is told with one line per sender. The host's frames, the relay's own and posted
// work are no part of it, and never shed for it.
// Each frame of the engine hands over only what its time budget pays for, the rest waiting for the
// frames after it. What waits, from every sender together, is capped wherever it waits, by the heap
// bytes it holds as read: an unread frame is counted at the most it may hold once read
// (ReadBytesPerChar), a read one at what its text and its compact form hold; what the models of the
// frames made whole ahead hold beside is bounded by the read-ahead. Past the cap, the sender that
// kept the most over the window (FVornicSenderShares, by its frames' lengths: a frame shed, or
// dropped unpaid, counts nothing; one its sender paid for and the member dropped once read counts)
// gives way (its newest frame is shed) while without that frame it has still
// kept more than the newcomer's sender, else the newcomer is shed; the host's and the relay's own
// frames are never shed for another's. So a sender that has kept less than the others loses nothing
// while a louder one has frames waiting, however long its own frames are, and equal senders keep
// about equal shares. A frame is read into its compact form (VornicCollab::FromRelayText, a few
// bytes per character) and made whole on its way's reading thread before it is handed over, so that
// the game thread never builds its model: while that model fits the read-ahead, as soon as it is
// read; a model that does not (a model may hold fifty times its text) is made when its frame is the
// next of its way to go and the long frames before it have been freed, alone; a frame whose model
// would hold more than MaxModelBytesPerChar for each of its characters is dropped once read. Only
// frames the owner keeps unread for a while (MayKeepUnread) are handed over compact, for the owner to
// have made off the game thread before it reads them, and those it reads nothing of beyond their top
// level (ReadsFields), which are never made.
// It knows nothing of message types.
// Every limit is a setting of the section "VornicRelayLimits" of the engine's ini (the constants
// below are the defaults; the window, the senders remembered and the newcomers' are
// FVornicSenderShares').
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicRelayAccounts.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <atomic>

struct FVornicPeerObjectCost;
namespace VornicCollab
{
	struct FRelayFrameBytes;
}

// A frame as the intake hands it over.
struct FVornicRelayFrame
{
	// The frame as it came (kept for a raw look before its message).
	FString Text;
	// The JSON object it holds (VornicCollab::FromRelayText); null for anything else.
	TSharedPtr<FJsonObject> Message;
	// It has no message because it names a field twice.
	bool bNamedTwice = false;
	// When it was taken off the socket (FPlatformTime::Seconds).
	double TakenAt = 0.0;
};

class VORNICRIZIZIRI_API FVornicRelayIntake : public TSharedFromThis<FVornicRelayIntake, ESPMode::ThreadSafe>
{
public:
	// The limits, each read from the key of the same name of the relay's limits
	// (FVornicSenderShares::LimitsSection; a value out of its range keeps the default).
	struct FLimits
	{
		double SenderBytesPerSecond;
		double SenderBurstBytes;
		int64 MaxWaitingBytes;
		int64 SmallFrameChars;
		int64 SmallFrameReserveBytes;
		int64 MaxReadAheadBytes;
		double FrameBudgetSeconds;
		double MaxModelBytesPerChar;
		int64 MaxOrderCostBytes;

		static FLimits FromSettings();
	};

	explicit FVornicRelayIntake(const FString& InLabel);
	// Stops the reading threads (after the frames they read); hands nothing over any more.
	~FVornicRelayIntake();
	FVornicRelayIntake(const FVornicRelayIntake&) = delete;
	FVornicRelayIntake& operator=(const FVornicRelayIntake&) = delete;

	// Any thread (the socket's network thread): a whole text frame as it came. False when it is
	// dropped (past its sender's budget; no JSON object, a "from" that names no peer, a name given
	// twice in any object) or shed at the cap. A frame longer than a small one whose opening names its
	// sender as the relay stamps it is scanned once it is read, on a reading thread, and dropped then
	// for the same faults. The relay's welcome or join refused for a field of a peer's is taken
	// without that field (VornicRelayPeerList).
	bool Take(FString&& Text);
	// Any thread (the socket's network thread, before a frame of Size UTF-8 bytes is made into
	// text): whether it is dropped by its length alone. Its opening names its sender as the relay
	// stamps it, a peer the owner has listed whose budget cannot pay (nor soon will) the characters
	// those bytes make: it counts in NumOverBudget, and nothing is paid or counted for it (a frame
	// that lies there about its sender is refused once read anyway).
	bool RefusesUnread(const char* Utf8, SIZE_T Size);
	// The sender a frame's opening names as the relay stamps it ({"from":<id>, read from at most its
	// first 64 characters), for RefusesUnread and Take: false when the opening says nothing that plain.
	// A frame whose stamp names a peer is that peer's, or is refused once its head is read.
	static bool StampOf(const TCHAR* Text, SIZE_T Len, int32& OutFrom);
	static bool StampOf(const char* Utf8, SIZE_T Size, int32& OutFrom);
	// Game thread: Work runs on the game thread once everything taken before it has been handed over.
	void Post(TUniqueFunction<void()> Work);
	// What a frame of Chars (its length, at least MinFrameCost) read as Held costs its sender: the most
	// of its length, the steps its reading took and what its model holds, made whole (bMadeWhole) or
	// in its compact form. Its reading, making and freeing take about the same time for each of these
	// units on any shape of frame, so that it pays for what it takes of this machine.
	static double PriceOf(int64 Chars, const VornicCollab::FRelayFrameBytes& Held, bool bMadeWhole);
	// What a frame's text costs its sender read and made whole (its length alone where it is no JSON
	// object), as the intake charges it.
	static double PriceOf(const FString& Text);
	// Any thread: what the budget of the sender the owner lists under that peer id holds now.
	double BudgetOf(int32 PeerId) const;
	// Game thread: what waits (frames and posted work) is dropped and never handed over.
	void Reset();
	// Any thread: messages of frames it handed over that their owner kept a while (the newest
	// poses), freed on a reading thread, as every frame it hands over is.
	void LetGo(TArray<TSharedRef<FJsonObject>>&& Messages);
	// Any thread: a frame naming a field twice was dropped (said once).
	void NoteNamedTwice();
	// Any thread (after the relay's welcome or join that carried them is taken): what each peer
	// object of it cost to read counts against that peer as its own frame of that length would, in
	// its claim and from its budget while that holds it (the relay's frame itself costs nothing).
	void CountPeerObjects(const TArray<FVornicPeerObjectCost>& Costs);
	// Game thread: who sends, as the owner knows from the relay (at every change of its peers or of
	// the host). A peer's record follows its share's key from now on; a peer first listed after a new
	// welcome starts whole, one first listed later as a new connection.
	void SetSenders(FVornicRelaySenders Senders);
	// Game thread: whether the owner keeps the frames MayKeepUnread names unread from now on (a
	// newcomer keeps the room's events until its snapshot is in). While it does, they are handed
	// over in their compact form; once it stops, the reading threads make whole those still waiting.
	void SetKeepsUnread(bool bKeeps);

	// Frames taken and not yet handed over, their bytes as the cap counts them, and the most bytes
	// that ever waited.
	int32 NumWaiting() const;
	int64 GetWaitingBytes() const;
	int64 GetPeakWaitingBytes() const;
	// The most one way's frames read ahead (their models with them) and the frame it handed over to
	// its owner held at once.
	int64 GetPeakReadAheadBytes() const;
	// What the peers' frames waiting in the room's order cost now, by their price (MaxOrderCostBytes),
	// and the most that waited there once a frame was taken into it.
	int64 GetOrderedBytes() const;
	int64 GetPeakOrderedBytes() const;
	// The host's frames read and not yet handed over.
	int32 NumReadFirst() const;

	// Called on the game thread with each frame.
	TFunction<void(FVornicRelayFrame&)> OnFrame;
	// Called on a reading thread with a read frame's top level: whether the owner may keep the frame
	// unread while it says so (SetKeepsUnread). Set before the first frame is taken; it must read
	// nothing but the message and what is safe from any thread.
	TFunction<bool(const FJsonObject&)> MayKeepUnread;
	// Called on a reading thread with a read frame's top level: whether the owner reads anything of
	// the frame beyond it (a frame of a kind it does not handle is not made whole, and is handed over
	// as read). Unset: every frame is made whole. The same rules as MayKeepUnread.
	TFunction<bool(const FJsonObject&)> ReadsFields;
	// Called on a reading thread with a read frame's top level: whether the frame stands alone (it
	// reads nothing another peer's frame makes, and what it does every member may do in any order
	// beside other peers' frames: a pose), so that it may be handed over ahead of other peers' frames
	// taken before it that cannot go yet. Unset: no frame does. The same rules as MayKeepUnread.
	TFunction<bool(const FJsonObject&)> StandsAlone;

	// A sender's budget: it refills at this rate up to the burst (two of the longest frames of rows of
	// objects, about 12 bytes a character once made, so that a snapshot and its retry pass at once);
	// each frame costs its length (at least MinFrameCost) or, once read, its price if that is more
	// (PriceOf). The relay's own frames (no sender) cost nothing.
	static constexpr double SenderBytesPerSecond = 32.0 * 1024 * 1024;
	static constexpr double SenderBurstBytes = 256.0 * 1024 * 1024;
	static constexpr double MinFrameCost = 256.0;
	// What may wait to be read or handed over, in heap bytes as read: about three of the longest
	// frames; small frames (up to SmallFrameChars: presence, poses) and the host's and the relay's
	// own have a reserve beyond it, so that they still pass while long ones fill the rest. An unread
	// frame counts ReadBytesPerChar for each of its characters (at least MinFrameCost of them): its
	// text and the most its compact form holds.
	static constexpr int64 MaxWaitingBytes = 192ll * 1024 * 1024;
	static constexpr int64 SmallFrameChars = 64 * 1024;
	static constexpr int64 SmallFrameReserveBytes = 64ll * 1024 * 1024;
	static constexpr int64 ReadBytesPerChar = 7;
	// The frames each way has read and not handed over hold at most this, their models with them
	// and with the frame its owner has; a frame whose model would pass it is made when it is the
	// next to go and the one before it has been let go, alone.
	static constexpr int64 MaxReadAheadBytes = 128ll * 1024 * 1024;
	// A frame whose model would hold more than this for each character of its text is dropped once
	// read, before it is made (an honest peer's holds less: rows of objects hold about 12, arrays of
	// pairs of one-digit numbers about 37; "{}" by the thousand holds 59).
	static constexpr double MaxModelBytesPerChar = 50.0;
	// What the peers' frames waiting in the room's order (every way but the host's) may cost, by
	// their price (PriceOf; an unread frame by its length), shared among the senders with frames
	// there: a frame read past its sender's share while it does not fit is dropped before it is made.
	// A sender's burst, so that any frame a budget pays passes while the order holds nothing else;
	// what a frame waits for behind others is bounded by it (one of the costliest frames a budget
	// pays made and let go) and by the reading of the frames taken before it.
	static constexpr int64 MaxOrderCostBytes = 256ll * 1024 * 1024;
	// What one frame of the engine spends handing frames over (checked after each), and the time
	// after the budget ran out when, without a new engine frame, it is given again.
	static constexpr double FrameBudgetSeconds = 0.008;
	static constexpr double FrameGapSeconds = 1.0 / 60.0;

	const FString Label;
	const FLimits Limits;
	// Frames shed at the cap, whether on arrival or waiting, and those dropped or given up in the
	// room's order past their sender's share (MaxOrderCostBytes).
	std::atomic<int32> NumShed{0};
	// Frames dropped because their sender's budget could not pay them (their length, or once read
	// what their model holds).
	std::atomic<int32> NumOverBudget{0};
	// Frames dropped once read because their model would hold too much for their length.
	std::atomic<int32> NumTooHeavy{0};

private:
	struct FState;
	class FReader;

	// What paying a frame's length before its text is scanned came to.
	enum class EStampPaid : uint8
	{
		// Not yet: the stamp names no peer the owner has listed (paid once listed), or a new
		// connection whose earnings pay it soon (paid when it is handed over).
		NotYet,
		Paid,
		// Past the sender's budget: dropped.
		Refused,
	};

	// Whether a frame of Chars whose opening names From is dropped past From's budget (as
	// RefusesUnread); whether From's budget pays (or soon will) that many, counting nothing.
	bool RefusedByLength(int32 From, int64 Chars);
	bool PaysLength(int32 From, int64 Chars);
	// The frame's length paid by the sender its opening names, before its text is scanned.
	EStampPaid PayStamped(int32 From, int64 Chars);
	void StartReaders();
	// A reading thread's loop, one of a way's (Slot); a way's own making thread's; the freeing
	// thread's.
	void ReadFrames(int32 Way, int32 Slot);
	void MakeFrames(int32 Way);
	void FreeFrames();
	// A reading or making thread: makes whole the first read frame of the way that is to be made and
	// fits now, and queues the hand-over that waited for it; false when none is.
	bool MakeRead(int32 Way);
	// A reading thread: whether the owner keeps the frame unread now.
	bool KeptUnread(const FJsonObject& Message) const;
	// Game thread: hands over the read frames this engine frame's budget pays for.
	void HandOver();
	void PostHandOver();

	TUniquePtr<FState> State;
	std::atomic<bool> bDuplicateLogged{false};
	std::atomic<bool> bKeepsUnread{false};
	// Game thread only: the budget of the current engine frame.
	uint64 WindowFrame = 0;
	double WindowSpent = 0.0;
	// When the budget last ran out.
	double SpentAt = 0.0;
	bool bWindowStarted = false;
};
