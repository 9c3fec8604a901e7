// Where a relay connection's frames are taken and read, and what they may cost this machine. A frame
// is taken on the socket's network thread as it arrives and judged there from its head, before
// anything of it is read: its sender is found (its share's key as the owner has listed it), the
// sender's budget pays for it (bytes that refill with time, FVornicSenderShares: an account the relay
// vouches for keeps its budget, any other sender's is its connection's, so a reconnection brings no
// new burst; a frame its budget cannot pay is dropped unread, and one whose opening names a sender
// past its budget is dropped by its length before its text is made or scanned (RefusesUnread); a
// frame of a sender the owner has not listed yet is paid for when it is handed over; the relay's own
// frames cost nothing), and past the cap on what waits it is shed or another is (below). The recognised host's
// frames go a way of their own, ahead of the others: a thread of their own reads them, and the game
// thread gets them first. Everything else is read by a second thread and handed over in the order it
// was taken, the relay's own frames among it: a relay frame says who is who (a peer joined or left),
// and the frames taken before it are judged as they were sent. No frame is handed over before a
// host's frame taken before it, nor any after posted work before that work. Each frame of the engine
// hands over only what its time budget pays for, the rest waiting for the frames after it. What
// waits, from every sender together, is capped wherever it waits, by the heap bytes it holds as
// read: an unread frame is counted at the most it may hold once read (ReadBytesPerChar), a read one
// at what its text and its compact form hold; what the models of the frames made whole ahead hold
// beside is bounded by each way's read-ahead. Past the cap, the sender that kept the most over the
// window (FVornicSenderShares: a frame shed or dropped counts nothing) gives way (its newest frame
// is shed) while without that frame it has still kept more than the newcomer's sender, else the
// newcomer is shed; the host's and the relay's own frames are never shed for another's. So a sender
// that has kept less than the others loses nothing while a louder one has frames waiting, however
// long its own frames are, and equal senders keep about equal shares. A frame is read into its
// compact form (VornicCollab::FromRelayText, a few bytes per character) and made whole on its way's
// reading thread before it is handed over, so that the game thread never builds its model: while that
// model fits the read-ahead, as soon as it is read; a model that does not (a model may hold fifty
// times its text) is made when its frame is the next to go and the frame before it has been let
// go, alone; a frame whose model would hold more than MaxModelBytesPerChar for each of its
// characters is dropped once read. Only frames the owner keeps unread for a while (MayKeepUnread)
// are handed over compact, for the owner to have made off the game thread before it reads them,
// and those it reads nothing of beyond their top level (ReadsFields), which are never made.
// It knows nothing of message types.
// Every limit is a setting of the section "VornicRelayLimits" of the engine's ini (the constants
// below are the defaults; the window and the senders remembered are FVornicSenderShares').
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicRelayAccounts.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <atomic>

struct FVornicPeerObjectCost;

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

		static FLimits FromSettings();
	};

	explicit FVornicRelayIntake(const FString& InLabel);
	// Stops the reading threads (after the frames they read); hands nothing over any more.
	~FVornicRelayIntake();
	FVornicRelayIntake(const FVornicRelayIntake&) = delete;
	FVornicRelayIntake& operator=(const FVornicRelayIntake&) = delete;

	// Any thread (the socket's network thread): a whole text frame as it came. False when it is
	// dropped (no JSON object, a "from" that names no peer, a name given twice in any object, past
	// its sender's budget) or shed at the cap. The relay's welcome or join refused for a field of a
	// peer's is taken without that field (VornicRelayPeerList).
	bool Take(FString&& Text);
	// Any thread (the socket's network thread, before a frame of Size UTF-8 bytes is made into
	// text): whether it is dropped by its length alone. Its opening names its sender as the relay
	// stamps it, a peer the owner has listed whose budget cannot pay the fewest characters those
	// bytes make: it counts in NumOverBudget, and nothing is paid or counted for it (a frame that
	// lies there about its sender is refused once scanned anyway).
	bool RefusesUnread(const char* Utf8, SIZE_T Size);
	// The sender a frame's opening names as the relay stamps it ({"from":<id>, read from at most its
	// first 64 characters), for RefusesUnread and Take: false when the opening says nothing that plain.
	// A frame whose stamp names a peer is that peer's, or is refused once its head is read.
	static bool StampOf(const TCHAR* Text, SIZE_T Len, int32& OutFrom);
	static bool StampOf(const char* Utf8, SIZE_T Size, int32& OutFrom);
	// Game thread: Work runs on the game thread once everything taken before it has been handed over.
	void Post(TUniqueFunction<void()> Work);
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

	// A sender's budget: it refills at this rate up to the burst (two of the longest frames, so a
	// snapshot and its retry pass at once); each frame costs its length, at least MinFrameCost.
	// The relay's own frames (no sender) cost nothing.
	static constexpr double SenderBytesPerSecond = 2.0 * 1024 * 1024;
	static constexpr double SenderBurstBytes = 2.0 * 8 * 1024 * 1024;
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
	// What one frame of the engine spends handing frames over (checked after each), and the time
	// after the budget ran out when, without a new engine frame, it is given again.
	static constexpr double FrameBudgetSeconds = 0.008;
	static constexpr double FrameGapSeconds = 1.0 / 60.0;

	const FString Label;
	const FLimits Limits;
	// Frames shed at the cap, whether on arrival or waiting.
	std::atomic<int32> NumShed{0};
	// Frames dropped because their sender's budget could not pay them.
	std::atomic<int32> NumOverBudget{0};
	// Frames dropped once read because their model would hold too much for their length.
	std::atomic<int32> NumTooHeavy{0};

private:
	struct FState;
	class FReader;

	// Whether a frame of Chars whose opening names From is dropped past From's budget (as
	// RefusesUnread).
	bool RefusedByLength(int32 From, int64 Chars);
	void StartReaders();
	// A reading thread's loop, for one way.
	void ReadFrames(int32 Way);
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
