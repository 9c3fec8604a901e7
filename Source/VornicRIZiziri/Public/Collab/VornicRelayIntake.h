// Where a relay connection's frames are taken, read and handed over, and what they may cost this
// machine. It is made of parts, each of one job:
//   - the senders' budgets and claims (FVornicSenderShares): a frame pays its length as it is taken
//     (one whose opening names its sender as the relay stamps it, before its text is scanned; one
//     past its budget is refused by its length, RefusesUnread), and once read its price beyond it
//     (PriceOf: what its reading did, refused or not, and what its model holds; counted, never
//     timed); a budget belongs to an account the relay vouches for, else to the connection;
//   - the memory account (FVornicIntakeMemory): what the frames hold from their taking until the
//     allocator gave it back to the system (waiting, let go until freed, freed until given back),
//     at the bytes the allocator gives them, capped (MaxWaitingBytes, and a reserve for small
//     frames and the host's and the relay's own);
//   - the room's order (FVornicRoomOrder): what the peers' frames waiting to be handed over cost in
//     work, bounded by MaxOrderWorkPerThread for each thread that reads and makes them, strictly,
//     shared as a fair queue shares a link (a sender's frames, read and made one at a time, take at
//     most one thread's share; read side by side, at most that share of each thread they are read
//     on); a peer's long frame is asked as it is read whether its sender's
//     budget could still pay, and the order still take, what its reading found so far, and one that
//     could not is refused there, so that nothing waits on a reading whose frame cannot go;
//   - the ledger (FVornicIntakeLedger): a frame's counts in those two and in its sender's holding,
//     kept in step as it is taken, read, moved to another sender's record and let go;
//   - who gives way (FVornicIntakeShedding): past the cap the sender that kept the most sheds its
//     newest frame while it has kept more than the newcomer's sender (never a frame for what is
//     being freed alone); past the order's bound the fattest sender gives up its newest frame not
//     being read or made, never the newcomer's before a fatter one;
//   - the read-ahead (FVornicIntakeReadAhead): which read frame is made whole now (MaxReadAheadBytes;
//     a longer model is made alone when its frame is next, by several places at once);
//   - the hand-over choice (VornicHandOverChoice): which read frame goes next, by the rule below;
//   - the pool (FVornicIntakePool): the places every intake's threads read, make and free in,
//     together never more than the processors less one, at their maker's niceness as batch work,
//     so that the game thread goes ahead of them;
//   - the ways (VornicIntakeWays.h), and here the glue of the parts: the host's frames; the relay's
//     own, posted work and the small frames of peers (up to SmallFrameChars: poses, presence); the
//     longer frames of peers (taken as their UTF-8 bytes and made text on a reading thread, so that
//     the socket's thread reads on). Each way is read by threads of its own (in the order taken; a
//     sender's frames one at a time, unless its budget pays the most they all may cost, so that none
//     is refused for what another paid first), which make whole what they read and free what their
//     way let go.
// What may pass what: a peer's frame depends on every frame of that peer taken before it, on every
// relay frame and posted work taken before it, on the host's frames taken before it, and on other
// peers' frames taken before it unless its owner says it stands alone (StandsAlone: a pose). So the
// host's frames go first (their way is read apart and the game thread takes it first), a small
// frame that stands alone goes past other peers' longer frames that cannot go yet, and nothing else
// passes anything: every other frame is handed over in the order it was taken. What waits ahead of
// a frame is therefore bounded by work: the room's order's bound spread over the threads that make
// it (the host's frames, the relay's own and posted work are no part of it, and never shed for it).
// A frame refused or given up costs its sender its price all the same, counts in NumShed, and is
// told with one line per sender. Each engine frame hands over only what its time budget pays for
// (FrameBudgetSeconds). A frame read is left compact (VornicCollab::FromRelayText) only where its
// owner keeps it unread a while (MayKeepUnread) or reads nothing of it beyond its top level
// (ReadsFields); one whose model would hold more than MaxModelBytesPerChar for each character is
// dropped once read. It knows nothing of message types. Every limit is a setting of the section
// "VornicRelayLimits" of the engine's ini (the constants below are the defaults).
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicRelayAccounts.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <atomic>
#include <string>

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
	// When its first bytes were read off the socket, and when it was taken whole into the intake
	// (FPlatformTime::Seconds; the same where nobody said when it began to arrive).
	double ArrivedAt = 0.0;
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
		int64 MaxOrderWorkPerThread;
		int64 TrimAfterFreedBytes;

		static FLimits FromSettings();
	};

	explicit FVornicRelayIntake(const FString& InLabel);
	// Stops the reading threads (after the frames they read); hands nothing over any more.
	~FVornicRelayIntake();
	FVornicRelayIntake(const FVornicRelayIntake&) = delete;
	FVornicRelayIntake& operator=(const FVornicRelayIntake&) = delete;

	// Any thread (the socket's network thread): a whole text frame as it came (its first bytes read
	// at ArrivedAt, when the socket says). False when it is
	// dropped (past its sender's budget; no JSON object, a "from" that names no peer, a name given
	// twice in any object) or shed at the cap. A frame longer than a small one whose opening names its
	// sender as the relay stamps it is scanned once it is read, on a reading thread, and dropped then
	// for the same faults. The relay's welcome or join refused for a field of a peer's is taken
	// without that field (VornicRelayPeerList).
	bool Take(FString&& Text, double ArrivedAt = 0.0);
	// Any thread (the socket's network thread): a whole text frame as its UTF-8 bytes, before they
	// are made text. A peer's frame longer than a small one whose opening names its sender as the
	// relay stamps it is taken as they are (moved out of Utf8), or dropped past its sender's budget:
	// true; it is made text and read on a reading thread, so that the network thread reads on to
	// what came behind it. False for any other frame (Take it as text).
	bool TakeUtf8(std::string& Utf8, double ArrivedAt = 0.0);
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
	// in its compact form (for a frame its reading refused, what the reading built before it did).
	// Its reading, making and freeing take about the same time for each of these units on any shape
	// of frame, read whole, compact or refused, so that it pays for what it takes of this machine.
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
	// What the peers' frames waiting in the room's order cost now, in work (their price), the most
	// that waited there once a frame was taken into it, and its bound (MaxOrderWorkPerThread for each
	// thread that reads and makes them).
	int64 GetOrderedBytes() const;
	int64 GetPeakOrderedBytes() const;
	int64 GetOrderBound() const;
	// What the frames hold, waiting and let go until they are freed, and the most they held at once.
	int64 GetHeldBytes() const;
	int64 GetPeakHeldBytes() const;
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
	// What may wait to be read or handed over, in heap bytes as read, with what was let go until it
	// is freed (FVornicIntakeMemory): about three of the longest frames; small frames (up to
	// SmallFrameChars: presence, poses) and the host's and the relay's own have a reserve beyond it,
	// so that they still pass while long ones fill the rest. An unread frame counts ReadBytesPerChar
	// for each of its characters (at least MinFrameCost of them): its text and the most its compact
	// form holds.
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
	// What the peers' frames waiting in the room's order (every way but the host's) may cost in work
	// (their price, PriceOf; an unread frame by its length) for each of the longer frames' reading
	// threads (the bound is this times their number): some 60 ms of one thread's work on the rows of
	// objects an honest guest sends, 120 at the costliest unit of any shape, so that what waits ahead
	// of a frame takes that long while the threads share it.
	static constexpr int64 MaxOrderWorkPerThread = 48ll * 1024 * 1024;
	// What the intake frees between two times it gives the allocator's free pages back to the system.
	static constexpr int64 TrimAfterFreedBytes = 64ll * 1024 * 1024;
	// What one frame of the engine spends handing frames over (checked after each), and the time
	// after the budget ran out when, without a new engine frame, it is given again.
	static constexpr double FrameBudgetSeconds = 0.008;
	static constexpr double FrameGapSeconds = 1.0 / 60.0;

	const FString Label;
	const FLimits Limits;
	// Frames shed at the cap, whether on arrival or waiting, and those dropped or given up in the
	// room's order past its bound (MaxOrderWorkPerThread).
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
	// A frame of Len characters whose sender is known (From; Stamped: the one its stamp names, paid
	// as StampPaid says; bStamped: from the stamp alone, nothing of it scanned), as text or as its
	// UTF-8 bytes, counted and queued on its way, others giving way at the cap.
	bool TakeRead(FString&& Text, std::string&& Utf8, int64 Len, int32 From, int32 Stamped, EStampPaid StampPaid, bool bStamped, double ArrivedAt);
	// The UTF-16 units UTF-8 bytes make.
	static int64 Utf16Length(const char* Utf8, SIZE_T Size);
	void StartReaders();
	// A reading thread's loop, one of a way's (Slot).
	void ReadFrames(int32 Way, int32 Slot);
	// A reading thread: frees what its way let go; false when nothing was.
	bool FreeReleased(int32 Way);
	// The way's first reading thread: makes whole the first read frame of the way that was left
	// compact, is to be made and fits now, and queues the hand-over that waited for it; false when
	// none is.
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
