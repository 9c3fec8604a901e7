// What one scene's scripts may hold at once through the network, beside the caps of each door: the
// sockets they open, the requests they have in flight and the bytes their answers keep (as they
// arrive, and in the request after: the bytes, their text and the JSON read from them). Many small
// doors add up, so the scene has totals; each world has its own allowance (its subsystem holds
// it), shared with the HTTP threads that charge it, and whatever runs outside a world shares the
// process's own. The limits are settings of Engine.ini [VornicScripts], read as each is applied.
//
// Answers in flight stand in a line, in the order their requests started: the first may take all
// the room the scene's answers have, the others share what is left beside room for one answer at
// its cap with its text (the first's reserve), so that the first always completes. An answer that
// cannot take its next piece now is held back (its transfer pauses) and resumed once room may have
// come: when an answer leaves the line or gives bytes back. When the first cannot take a piece, the
// scene's scripts are asked to give back what they no longer refer to (the room maker, a full
// collection of their Lua state) before the answer is refused; they are asked as well each time
// the answers have charged ScriptCollectionBytes since the last time.
//
// When the scene ends (its world is cleaned up) its transfers in flight are cancelled and the
// requests waiting for a slot are never sent; nothing is started after that.
#pragma once

#include "CoreMinimal.h"
#include "HttpFwd.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "VornicSceneAllowance.generated.h"

class FVornicSceneAllowance;

// What a charge of an answer in the line came to.
enum class EVornicCharge : uint8
{
	Charged,
	// Not now: the answer's OnRoom is called (once, any thread) when room may have come.
	HeldBack,
	// The first in the line, and the scene's scripts gave back what they could: no room.
	Refused,
};

// Bytes one answer holds, charged to its scene's total while this lives (any thread); the total is
// the setting's as the hold was made.
class VORNICRIZIZIRI_API FVornicAnswerHold
{
public:
	FVornicAnswerHold(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance, int64 InMaxHeldBytes);
	~FVornicAnswerHold();
	FVornicAnswerHold(const FVornicAnswerHold&) = delete;
	FVornicAnswerHold& operator=(const FVornicAnswerHold&) = delete;

	// Adds Bytes to what this answer holds; false, charging nothing, when the scene's answers would
	// then hold more than their total (or, in the line, more than the line lets it take now).
	bool Charge(int64 Bytes);
	// The same on the game thread, asking the scene's scripts for room first when it does not fit.
	bool ChargeMakingRoom(int64 Bytes);
	// Gives Bytes of what it holds back (no more than it holds).
	void Release(int64 Bytes);
	// Moves Bytes of what this holds (no more) to Other, the scene's total unchanged.
	void MoveTo(FVornicAnswerHold& Other, int64 Bytes);
	int64 GetBytes() const { return Bytes.load(); }

	// The line of answers in flight: this answer joins it at its end, keeping Reserve (its cap with
	// its text) for itself once it is first; it leaves it once it is complete (or when this goes).
	void JoinLine(int64 Reserve);
	void LeaveLine();
	// A charge in the line (see the top of this file).
	EVornicCharge ChargeOrWait(int64 Bytes, TFunction<void()> OnRoom);

private:
	friend class FVornicSceneAllowance;
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance;
	const int64 MaxHeldBytes;
	std::atomic<int64> Bytes{0};
	// Under the allowance's lock: the place in the line (0: none), the room kept once first, and the
	// room making this asked for while first (-1: none).
	uint64 Ticket = 0;
	int64 Reserve = 0;
	int64 AskedRoomAt = -1;
};

// A request of the scene in flight, counted until this is destroyed or Finish is called.
class VORNICRIZIZIRI_API FVornicRequestSlot
{
public:
	explicit FVornicRequestSlot(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance);
	~FVornicRequestSlot() { Finish(); }
	FVornicRequestSlot(const FVornicRequestSlot&) = delete;
	FVornicRequestSlot& operator=(const FVornicRequestSlot&) = delete;
	void Finish();
	// The transfer that uses the slot, cancelled if the scene ends while the slot is counted.
	void Track(const FHttpRequestRef& Transfer);

private:
	friend class FVornicSceneAllowance;
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance;
	std::atomic<bool> bFinished{false};
	// Under the allowance's lock.
	TWeakPtr<IHttpRequest, ESPMode::ThreadSafe> Transfer;
};

class VORNICRIZIZIRI_API FVornicSceneAllowance : public TSharedFromThis<FVornicSceneAllowance, ESPMode::ThreadSafe>
{
public:
	// The allowance of the scene WorldContext is in (its world's), else the process's own.
	static TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> For(const UObject* WorldContext);

	// Sockets: MaxSceneSockets (8) open or opening at once; SceneSocketWaitingBytes (64 MiB) that
	// they may have waiting for the game thread together, shared out evenly (each socket may have
	// its share, the total over MaxSceneSockets, waiting); SceneSocketMaxMessageBytes (4 MiB), the
	// longest text message one takes.
	static int32 GetMaxSockets();
	static int64 GetSocketWaitingShare();
	static uint64 GetSocketMaxMessageBytes();

	// Requests: MaxSceneRequests (16) in flight at once. Start runs with a slot now, or once one is
	// free (later, on the game thread, in the order asked), or with none when the scene ended first;
	// MaxSceneWaitingRequests (256) may wait, and past them, or once the scene ended, nothing is
	// started (false).
	bool StartRequest(TFunction<void(TSharedPtr<FVornicRequestSlot>)> Start);
	// A slot now, when one is free and none waits; null otherwise.
	TSharedPtr<FVornicRequestSlot> TryStartRequest();
	int32 GetRequestsInFlight() const { return RequestsInFlight.load(); }
	int32 GetRequestsWaiting() const;
	static int32 GetMaxRequests();
	static int32 GetMaxWaitingRequests();

	// Answer bytes: SceneAnswerBytes (96 MiB, room for one answer at its cap with its text and JSON) that the scene's answers may hold together.
	TSharedRef<FVornicAnswerHold> NewHold();
	int64 GetHeldBytes() const { return HeldBytes.load(); }
	static int64 GetMaxHeldBytes();
	// ScriptCollectionBytes (8 MiB): what the scene's answers may charge before its scripts are
	// asked again to give back what they no longer refer to.
	static int64 GetCollectionBytes();

	// The room maker of the scene's scripts (game thread; none: answers that do not fit are refused).
	void SetRoomMaker(TFunction<void()> InRoomMaker);
	// Game thread: runs the room maker now, then resumes what waited for room.
	void MakeRoom();
	// How many times room was made.
	uint64 GetRoomMade() const;

	// Game thread: the scene ends. Its transfers in flight are cancelled (they complete as failures)
	// and what waits for a slot is started with none.
	void EndScene();
	bool HasEnded() const;

private:
	friend class FVornicAnswerHold;
	friend class FVornicRequestSlot;

	// Under Mutex. Charges Hold within the total and its place in the line; false when it does not fit.
	bool TryChargeLocked(FVornicAnswerHold& Hold, int64 InBytes);
	// Under Mutex: takes Hold out of the line (the next becomes first).
	void LeaveLineLocked(FVornicAnswerHold& Hold);
	bool IsFirstLocked(const FVornicAnswerHold& Hold) const { return !Line.IsEmpty() && Line[0] == &Hold; }
	// Without the lock: calls what waited for room, and queues the room maker when asked.
	void Wake(TArray<TFunction<void()>> Waiters, bool bQueueRoom);
	void QueueRoomMaking();
	void FinishSlot(FVornicRequestSlot& Slot);

	std::atomic<int64> HeldBytes{0};
	std::atomic<int32> RequestsInFlight{0};

	mutable std::mutex Mutex;
	// The answers in flight, first first; the bytes the others hold.
	TArray<FVornicAnswerHold*> Line;
	int64 OthersInLine = 0;
	uint64 NextTicket = 1;
	TArray<TFunction<void()>> WaitingForRoom;
	TSharedPtr<TFunction<void()>> RoomMaker;
	bool bRoomQueued = false;
	int64 RoomMade = 0;
	int64 ChargedSinceRoom = 0;
	std::deque<TFunction<void(TSharedPtr<FVornicRequestSlot>)>> WaitingRequests;
	// The slots counted in flight, and whether the scene ended.
	TSet<FVornicRequestSlot*> Slots;
	bool bEnded = false;
};

// The world's own allowance.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneAllowanceSubsystem : public UWorldSubsystem
{
	GENERATED_BODY()

public:
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe>& GetAllowance() const { return Allowance; }
	// The world's scene ends with it.
	void Deinitialize() override;

private:
	TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = MakeShared<FVornicSceneAllowance, ESPMode::ThreadSafe>();
};
