/*
 * Shares out a scene's limits on answer bytes and on HTTP requests in flight, with one mutex
 * guarding the counts, the queues and the line of holds. A hold charges its bytes to the scene's
 * total and gives them back on release or destruction, which wakes the callbacks waiting for room.
 * When bytes run short, or enough have been charged, a room maker is run on the game thread and
 * the waiters are woken to try again. Requests beyond the limit queue in order, and a finished
 * slot passes its place to the next. Callbacks run only after the mutex is released, because they
 * may call back in and std::mutex is not recursive.
 */
#include "System/VornicSceneAllowance.h"

#include "Async/Async.h"
#include "Engine/World.h"
#include "HAL/GameThread.h"
#include "Interfaces/IHttpRequest.h"
#include "Misc/LimitSetting.h"

namespace VornicSceneLimits
{
	const TLimitSetting<int32> MaxSockets(TEXT("VornicScripts"), TEXT("MaxSceneSockets"), 8, 1, 1024);
	const TLimitSetting<int64> SocketWaitingBytes(TEXT("VornicScripts"), TEXT("SceneSocketWaitingBytes"), 64ll * 1024 * 1024, 1024);
	const TLimitSetting<int64> SocketMaxMessageBytes(TEXT("VornicScripts"), TEXT("SceneSocketMaxMessageBytes"), 4ll * 1024 * 1024, 1);
	const TLimitSetting<int32> MaxRequests(TEXT("VornicScripts"), TEXT("MaxSceneRequests"), 16, 1);
	const TLimitSetting<int32> MaxWaitingRequests(TEXT("VornicScripts"), TEXT("MaxSceneWaitingRequests"), 256, 0);
	const TLimitSetting<int64> AnswerBytes(TEXT("VornicScripts"), TEXT("SceneAnswerBytes"), 96ll * 1024 * 1024, 1);
	const TLimitSetting<int64> CollectionBytes(TEXT("VornicScripts"), TEXT("ScriptCollectionBytes"), 8ll * 1024 * 1024, 1);
}

FVornicAnswerHold::FVornicAnswerHold(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance, int64 InMaxHeldBytes)
	: Allowance(MoveTemp(InAllowance)), MaxHeldBytes(InMaxHeldBytes)
{
}

FVornicAnswerHold::~FVornicAnswerHold()
{
	TArray<TFunction<void()>> Waiters;
	{
		std::lock_guard<std::mutex> Lock(Allowance->Mutex);
		// Read before LeaveLineLocked clears Ticket. Leaving the line can make room even with no
		// bytes held, because the reserve kept for the first goes with it.
		const bool bFreesRoom = Ticket != 0 || Bytes.load() > 0;
		Allowance->LeaveLineLocked(*this);
		Allowance->HeldBytes.fetch_sub(Bytes.load());
		if (bFreesRoom)
		{
			Waiters = MoveTemp(Allowance->WaitingForRoom);
		}
	}
	Allowance->Wake(MoveTemp(Waiters), false);
}

// Takes all of InBytes or nothing. A successful charge may also queue room making: at a threshold
// of 8 MiB, two charges of 5 MiB queue it on the second, when the sum reaches 10. Releases do not
// lower that sum.
bool FVornicAnswerHold::Charge(int64 InBytes)
{
	if (InBytes <= 0)
	{
		return true;
	}
	bool bCharged = false;
	bool bQueueRoom = false;
	{
		std::lock_guard<std::mutex> Lock(Allowance->Mutex);
		bCharged = Allowance->TryChargeLocked(*this, InBytes);
		bQueueRoom = bCharged && Allowance->ChargedSinceRoom >= FVornicSceneAllowance::GetCollectionBytes() && Allowance->RoomMaker && !Allowance->bRoomQueued;
		// Set under the same lock as the test, so charges from several threads queue one task
		// between them until MakeRoom clears the flag.
		Allowance->bRoomQueued |= bQueueRoom;
	}
	Allowance->Wake({}, bQueueRoom);
	return bCharged;
}

// Tries at most twice. The room maker runs inside this call, so off the game thread a failed first
// charge is final.
bool FVornicAnswerHold::ChargeMakingRoom(int64 InBytes)
{
	if (Charge(InBytes))
	{
		return true;
	}
	if (!IsInGameThread())
	{
		return false;
	}
	Allowance->MakeRoom();
	return Charge(InBytes);
}

void FVornicAnswerHold::Release(int64 InBytes)
{
	TArray<TFunction<void()>> Waiters;
	{
		std::lock_guard<std::mutex> Lock(Allowance->Mutex);
		// Giving back more than is held gives back what there is: 15 out of 10 releases 10. When
		// that comes to 0, nobody is woken.
		const int64 Given = FMath::Clamp<int64>(InBytes, 0, Bytes.load());
		if (Given == 0)
		{
			return;
		}
		Bytes.fetch_sub(Given);
		Allowance->HeldBytes.fetch_sub(Given);
		if (Ticket != 0 && !Allowance->IsFirstLocked(*this))
		{
			Allowance->OthersInLine -= Given;
		}
		Waiters = MoveTemp(Allowance->WaitingForRoom);
	}
	Allowance->Wake(MoveTemp(Waiters), false);
}

// The scene's total stays the same, so HeldBytes is not touched; only the share counted for those
// behind the first can change. Both holds must belong to the same allowance, since just this one's
// mutex and counters are used.
void FVornicAnswerHold::MoveTo(FVornicAnswerHold& Other, int64 InBytes)
{
	std::lock_guard<std::mutex> Lock(Allowance->Mutex);
	const int64 Given = FMath::Clamp<int64>(InBytes, 0, Bytes.load());
	Bytes.fetch_sub(Given);
	if (Ticket != 0 && !Allowance->IsFirstLocked(*this))
	{
		Allowance->OthersInLine -= Given;
	}
	Other.Bytes.fetch_add(Given);
	if (Other.Ticket != 0 && !Allowance->IsFirstLocked(Other))
	{
		Allowance->OthersInLine += Given;
	}
}

// Ticket 0 means outside the line, so a second call changes nothing, not even the reserve. Bytes
// charged before joining start to count in OthersInLine, unless this hold is now the first.
void FVornicAnswerHold::JoinLine(int64 InReserve)
{
	std::lock_guard<std::mutex> Lock(Allowance->Mutex);
	if (Ticket != 0)
	{
		return;
	}
	Ticket = Allowance->NextTicket++;
	Reserve = FMath::Max<int64>(InReserve, 0);
	Allowance->Line.Add(this);
	if (!Allowance->IsFirstLocked(*this))
	{
		Allowance->OthersInLine += Bytes.load();
	}
}

void FVornicAnswerHold::LeaveLine()
{
	TArray<TFunction<void()>> Waiters;
	{
		std::lock_guard<std::mutex> Lock(Allowance->Mutex);
		if (Ticket == 0)
		{
			return;
		}
		Allowance->LeaveLineLocked(*this);
		Waiters = MoveTemp(Allowance->WaitingForRoom);
	}
	Allowance->Wake(MoveTemp(Waiters), false);
}

// On HeldBack nothing has been charged: OnRoom is kept, called once when there may be room, and
// the caller has to ask again. On Charged or Refused, OnRoom is dropped uncalled. A hold in the
// line behind the first is held back, not refused.
EVornicCharge FVornicAnswerHold::ChargeOrWait(int64 InBytes, TFunction<void()> OnRoom)
{
	if (InBytes <= 0)
	{
		return EVornicCharge::Charged;
	}
	bool bQueueRoom = false;
	EVornicCharge Outcome = EVornicCharge::HeldBack;
	{
		std::lock_guard<std::mutex> Lock(Allowance->Mutex);
		if (Allowance->TryChargeLocked(*this, InBytes))
		{
			AskedRoomAt = -1;
			Outcome = EVornicCharge::Charged;
			bQueueRoom = Allowance->ChargedSinceRoom >= FVornicSceneAllowance::GetCollectionBytes() && Allowance->RoomMaker && !Allowance->bRoomQueued;
		}
		else if (Ticket == 0 || Allowance->IsFirstLocked(*this))
		{
			// The first (or an answer outside the line) waits only for the scripts to give back what
			// they no longer refer to, once; what it still cannot take is more than the scene keeps.
			if (!Allowance->RoomMaker || (AskedRoomAt >= 0 && Allowance->RoomMade > AskedRoomAt))
			{
				AskedRoomAt = -1;
				Outcome = EVornicCharge::Refused;
			}
			else if (AskedRoomAt < 0)
			{
				AskedRoomAt = Allowance->RoomMade;
				// A round that is already queued will raise RoomMade as well, so it serves this
				// hold too.
				bQueueRoom = !Allowance->bRoomQueued;
			}
		}
		Allowance->bRoomQueued |= bQueueRoom;
		if (Outcome == EVornicCharge::HeldBack)
		{
			// Added under the same lock as the failed charge, so bytes released in between cannot
			// go unnoticed.
			Allowance->WaitingForRoom.Add(MoveTemp(OnRoom));
		}
	}
	Allowance->Wake({}, bQueueRoom);
	return Outcome;
}

// Takes the mutex, so a slot must not be created while the caller holds it. The list keeps a bare
// pointer, which FinishSlot removes.
FVornicRequestSlot::FVornicRequestSlot(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance) : Allowance(MoveTemp(InAllowance))
{
	std::lock_guard<std::mutex> Lock(Allowance->Mutex);
	Allowance->Slots.Add(this);
}

void FVornicRequestSlot::Finish()
{
	// The exchange lets one call through, so a slot finished twice, even from two threads, gives
	// back one place.
	if (!bFinished.exchange(true))
	{
		Allowance->FinishSlot(*this);
	}
}

void FVornicRequestSlot::Track(const FHttpRequestRef& InTransfer)
{
	std::lock_guard<std::mutex> Lock(Allowance->Mutex);
	Transfer = InTransfer;
}

TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> FVornicSceneAllowance::For(const UObject* WorldContext)
{
	// Callers without a world, or whose world lacks the subsystem, share one allowance created on
	// first use.
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	if (const UVornicSceneAllowanceSubsystem* Subsystem = World ? World->GetSubsystem<UVornicSceneAllowanceSubsystem>() : nullptr)
	{
		return Subsystem->GetAllowance();
	}
	static const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Process = MakeShared<FVornicSceneAllowance, ESPMode::ThreadSafe>();
	return Process;
}

int32 FVornicSceneAllowance::GetMaxSockets()
{
	return VornicSceneLimits::MaxSockets.Get();
}

int64 FVornicSceneAllowance::GetSocketWaitingShare()
{
	// An even split: 64 MiB over 8 sockets is 8 MiB each. A share that rounds down to 0 is raised
	// to 1.
	return FMath::Max<int64>(VornicSceneLimits::SocketWaitingBytes.Get() / GetMaxSockets(), 1);
}

uint64 FVornicSceneAllowance::GetSocketMaxMessageBytes()
{
	return uint64(VornicSceneLimits::SocketMaxMessageBytes.Get());
}

int32 FVornicSceneAllowance::GetMaxRequests()
{
	return VornicSceneLimits::MaxRequests.Get();
}

int32 FVornicSceneAllowance::GetMaxWaitingRequests()
{
	return VornicSceneLimits::MaxWaitingRequests.Get();
}

int64 FVornicSceneAllowance::GetMaxHeldBytes()
{
	return VornicSceneLimits::AnswerBytes.Get();
}

int64 FVornicSceneAllowance::GetCollectionBytes()
{
	return VornicSceneLimits::CollectionBytes.Get();
}

// False means Start will not be called. True means it has run before the return, or has queued and
// will later get a slot, or null if the scene ends first. With 16 in flight and 256 waiting, the
// next request is refused.
bool FVornicSceneAllowance::StartRequest(TFunction<void(TSharedPtr<FVornicRequestSlot>)> Start)
{
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (bEnded)
		{
			return false;
		}
		// A newcomer queues behind those already waiting even when a place is free, which keeps
		// the order of arrival.
		if (!WaitingRequests.empty() || RequestsInFlight.load() >= GetMaxRequests())
		{
			if (int32(WaitingRequests.size()) >= GetMaxWaitingRequests())
			{
				return false;
			}
			WaitingRequests.push_back(MoveTemp(Start));
			return true;
		}
		// The place is counted before the lock is released, so two callers cannot both take the
		// last one.
		RequestsInFlight.fetch_add(1);
	}
	Start(MakeShared<FVornicRequestSlot>(AsShared()));
	return true;
}

// Does not queue: null means the scene has ended, others are waiting or no place is free.
TSharedPtr<FVornicRequestSlot> FVornicSceneAllowance::TryStartRequest()
{
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (bEnded || !WaitingRequests.empty() || RequestsInFlight.load() >= GetMaxRequests())
		{
			return nullptr;
		}
		RequestsInFlight.fetch_add(1);
	}
	return MakeShared<FVornicRequestSlot>(AsShared());
}

int32 FVornicSceneAllowance::GetRequestsWaiting() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return int32(WaitingRequests.size());
}

void FVornicSceneAllowance::FinishSlot(FVornicRequestSlot& Slot)
{
	TFunction<void(TSharedPtr<FVornicRequestSlot>)> Next;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		Slots.Remove(&Slot);
		RequestsInFlight.fetch_sub(1);
		if (bEnded || WaitingRequests.empty() || RequestsInFlight.load() >= GetMaxRequests())
		{
			return;
		}
		Next = MoveTemp(WaitingRequests.front());
		WaitingRequests.pop_front();
		// Taken again at once for the next request; otherwise a newcomer could claim the place
		// before the task below runs.
		RequestsInFlight.fetch_add(1);
	}
	// Started on the game thread, where requests are made; the slot is the one just freed, unless
	// the scene ended meanwhile.
	AsyncTask(ENamedThreads::GameThread, [Weak = AsWeak(), Next = MoveTemp(Next)]() mutable {
		// The task does not keep the allowance alive. If it is gone, Next still runs, with null,
		// so the requester gets its answer.
		const TSharedPtr<FVornicSceneAllowance, ESPMode::ThreadSafe> This = Weak.Pin();
		TSharedPtr<FVornicRequestSlot> Freed;
		if (This)
		{
			Freed = MakeShared<FVornicRequestSlot>(This.ToSharedRef());
			if (This->HasEnded())
			{
				Freed.Reset();
			}
		}
		Next(MoveTemp(Freed));
	});
}

bool FVornicSceneAllowance::HasEnded() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return bEnded;
}

void FVornicSceneAllowance::EndScene()
{
	std::deque<TFunction<void(TSharedPtr<FVornicRequestSlot>)>> Waiting;
	TArray<FHttpRequestPtr> Transfers;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		// Set before anything is cancelled, so slots that finish as a result do not start queued
		// requests.
		bEnded = true;
		Waiting.swap(WaitingRequests);
		for (const FVornicRequestSlot* Slot : Slots)
		{
			if (FHttpRequestPtr Transfer = Slot->Transfer.Pin())
			{
				Transfers.Add(MoveTemp(Transfer));
			}
		}
	}
	// Their sockets go now, not at the transfers' time-out: they would count against the next
	// scene's connections.
	for (const FHttpRequestPtr& Transfer : Transfers)
	{
		// Done outside the lock, because cancelling can complete a request and lead back to
		// FinishSlot, which locks the mutex.
		Transfer->CancelRequest();
	}
	for (TFunction<void(TSharedPtr<FVornicRequestSlot>)>& Start : Waiting)
	{
		Start(nullptr);
	}
}

void UVornicSceneAllowanceSubsystem::Deinitialize()
{
	Allowance->EndScene();
	Super::Deinitialize();
}

TSharedRef<FVornicAnswerHold> FVornicSceneAllowance::NewHold()
{
	// The byte limit is read once per hold, so a changed setting reaches holds made afterwards.
	return MakeShared<FVornicAnswerHold>(AsShared(), GetMaxHeldBytes());
}

// The caller holds Mutex and passes a positive InBytes. With a limit of 96, a reserve of 32 for
// the first and 60 held by the others in line, another of them may take 4 more but not 5, even if
// the scene as a whole has room.
bool FVornicSceneAllowance::TryChargeLocked(FVornicAnswerHold& Hold, int64 InBytes)
{
	const int64 Held = HeldBytes.load();
	// Subtracting from the limit, not adding to Held, keeps a huge InBytes from overflowing.
	if (InBytes > Hold.MaxHeldBytes - Held)
	{
		return false;
	}
	const bool bOther = Hold.Ticket != 0 && !IsFirstLocked(Hold);
	// The others in the line leave the first its reserve.
	if (bOther && InBytes > Hold.MaxHeldBytes - Line[0]->Reserve - OthersInLine)
	{
		return false;
	}
	OthersInLine += bOther ? InBytes : 0;
	HeldBytes.fetch_add(InBytes);
	Hold.Bytes.fetch_add(InBytes);
	ChargedSinceRoom += InBytes;
	return true;
}

// OthersInLine must stay the sum of the bytes held behind the first. With A first, B holding 10
// and C holding 5 it is 15; if A leaves, B becomes first and 5 remains, while if C leaves, 10
// remains.
void FVornicSceneAllowance::LeaveLineLocked(FVornicAnswerHold& Hold)
{
	if (Hold.Ticket == 0)
	{
		return;
	}
	const bool bFirst = IsFirstLocked(Hold);
	Line.Remove(&Hold);
	Hold.Ticket = 0;
	Hold.AskedRoomAt = -1;
	if (!bFirst)
	{
		OthersInLine -= Hold.Bytes.load();
	}
	else if (!Line.IsEmpty())
	{
		OthersInLine -= Line[0]->Bytes.load();
	}
}

// Must be called without Mutex held, since a waiter usually tries its charge again straight away.
void FVornicSceneAllowance::Wake(TArray<TFunction<void()>> Waiters, bool bQueueRoom)
{
	for (TFunction<void()>& Waiter : Waiters)
	{
		if (Waiter)
		{
			Waiter();
		}
	}
	if (bQueueRoom)
	{
		QueueRoomMaking();
	}
}

void FVornicSceneAllowance::QueueRoomMaking()
{
	AsyncTask(ENamedThreads::GameThread, [Weak = AsWeak()]() {
		if (const TSharedPtr<FVornicSceneAllowance, ESPMode::ThreadSafe> This = Weak.Pin())
		{
			This->MakeRoom();
		}
	});
}

void FVornicSceneAllowance::SetRoomMaker(TFunction<void()> InRoomMaker)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	RoomMaker.Reset();
	if (InRoomMaker)
	{
		// Held through a shared pointer so that MakeRoom can run its copy outside the lock even if
		// the maker is replaced meanwhile.
		RoomMaker = MakeShared<TFunction<void()>>(MoveTemp(InRoomMaker));
	}
}

void FVornicSceneAllowance::MakeRoom()
{
	TSharedPtr<TFunction<void()>> Maker;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		Maker = RoomMaker;
	}
	// What the scripts let go of gives its bytes back (and wakes what waits) as it goes.
	if (Maker)
	{
		(*Maker)();
	}
	TArray<TFunction<void()>> Waiters;
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		// Raised before the waiters are woken: ChargeOrWait compares it with AskedRoomAt to tell
		// that the round is over.
		++RoomMade;
		bRoomQueued = false;
		ChargedSinceRoom = 0;
		// Woken even if no bytes came free, because the first in line has to retry to learn that
		// it is refused.
		Waiters = MoveTemp(WaitingForRoom);
	}
	Wake(MoveTemp(Waiters), false);
}

uint64 FVornicSceneAllowance::GetRoomMade() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return uint64(RoomMade);
}
