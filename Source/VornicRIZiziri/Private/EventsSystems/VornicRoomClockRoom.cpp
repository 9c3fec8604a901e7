// The room's side of the clock: room variables and their rows, a follower's application of host
// frames, joining a running room and the catch-up window.
#include "EventsSystems/EventsVariable.h"
#include "Misc/LimitSetting.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"

#include "Data/VornicData.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Collab/VornicCollab.h"
#include "TimerManager.h"
#include "VornicRoomClockJson.h"

#include <cstdlib>

namespace
{
	// A variable counts as settled once this long has passed since its last write; a new write
	// starts the wait again.
	constexpr double SettleSeconds = 0.5;
	// Marks an entry in Arrived that ExpireEarly must keep however far Clock advances.
	constexpr int64 NeverExpires = MAX_int64;
	// How far Clock may advance, reveal notices not counted, before a release nobody waits for is
	// dropped.
	constexpr int64 EarlyReleaseFrames = 2;
	// Keys a joining row may list as open for one base key; a host never has more timers running.
	constexpr int32 MaxOpenKeysPerBase = 4096;

	// Splits "base#n" at its last '#'; false when there is none. The number is read as a base-10
	// integer (leading digits, clamped to the int32 range; no digits read as 0).
	bool SplitNumbered(const FString& NumberedKey, FString& OutBase, int32& OutNumber)
	{
		// Searching from the end keeps a base that itself holds '#' whole: "a#b#3" gives base
		// "a#b" and number 3.
		const int32 Hash = NumberedKey.Find(TEXT("#"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		if (Hash == INDEX_NONE)
		{
			return false;
		}
		OutBase = NumberedKey.Left(Hash);
		const FTCHARToUTF8 Digits(*NumberedKey.Mid(Hash + 1));
		// strtoll saturates on overflow and ToInt32 clamps after it, so an overlong number becomes
		// the int32 limit and does not wrap.
		const long long Parsed = std::strtoll(Digits.Get(), nullptr, 10);
		OutNumber = VornicClockJson::ToInt32(static_cast<int64>(Parsed));
		return true;
	}

	bool IsLiveRoomVariable(const UEventsVariable* Variable)
	{
		return IsValid(Variable) && !Variable->IsBeingDestroyed() && Variable->IsRoomVariable();
	}

	void TellListeners(UEventsVariable* Variable)
	{
		Variable->Listeners.Broadcast();
	}

	// Sets the value from room text without telling the listeners.
	void SetSilently(UEventsVariable* Variable, const FString& Text)
	{
		Variable->SetValueSilently(Text);
	}
}

// Owner services -----------------------------------------------------------------------------------

TOptional<double> UVornicRoomClock::RoomRandomState() const
{
	return IsValid(Owner) ? Owner->GetRoomRandomState() : TOptional<double>();
}

void UVornicRoomClock::SetRoomRandomState(double State) const
{
	if (IsValid(Owner))
	{
		Owner->SetRoomRandomState(State);
	}
}

TArray<UEventsVariable*> UVornicRoomClock::RoomVariables() const
{
	// Destroyed variables and those that are not room variables are left out. Without a valid
	// owner the list is empty.
	TArray<UEventsVariable*> Out;
	if (!IsValid(Owner))
	{
		return Out;
	}
	for (UEventsVariable* Variable : Owner->Variables)
	{
		if (IsLiveRoomVariable(Variable))
		{
			Out.Add(Variable);
		}
	}
	return Out;
}

UEventsVariable* UVornicRoomClock::FindRoomVariable(const FString& GuidText) const
{
	if (!IsValid(Owner))
	{
		return nullptr;
	}
	// Text that does not parse as a GUID gives null, the same answer as for an unknown, dying or
	// non-room variable, so callers need one check only.
	FGuid Guid;
	if (!FGuid::Parse(GuidText, Guid))
	{
		return nullptr;
	}
	UEventsVariable* Variable = Owner->GetVariableByGUID(FVornicGUID(UVornicData::MainPackageID, Guid));
	return IsLiveRoomVariable(Variable) ? Variable : nullptr;
}

// Builds the pair [guid key, value text], the shape that ApplyRows reads back.
TSharedPtr<FJsonValue> UVornicRoomClock::VariableRow(const UEventsVariable& Variable, const FString& Text)
{
	return MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(Key(Variable.VariableGUID)), MakeShared<FJsonValueString>(Text)});
}

// Room variables -----------------------------------------------------------------------------------

void UVornicRoomClock::BindVariables(const TArray<UEventsVariable*>& Variables)
{
	if (Mode == Solo)
	{
		return;
	}
	for (UEventsVariable* Variable : Variables)
	{
		// Skipped variables get no listener, so their writes never reach the change, settle or
		// own-write records.
		if (!IsValid(Variable) || !Variable->IsRoomVariable())
		{
			continue;
		}
		const TWeakObjectPtr<UEventsVariable> Weak = Variable;
		if (Mode == Host)
		{
			Variable->Listeners.Add(FSimpleDelegate::CreateWeakLambda(this, [this, Weak] { OnVariableChanged(Weak); }));
			Variable->OnValueWritten.AddWeakLambda(this, [this, Weak] { OnWritten(Weak); });
		}
		else
		{
			// Seeded before the listener is added, so that the first OnOwnWrite finds the value
			// held before that write and not an empty string.
			RoomValues.Add(Weak, Variable->ValueToRoomText());
			Variable->Listeners.Add(FSimpleDelegate::CreateWeakLambda(this, [this, Weak] { OnOwnWrite(Weak); }));
		}
	}
}

void UVornicRoomClock::OnVariableChanged(TWeakObjectPtr<UEventsVariable> Variable)
{
	// Recorded even when the callback below is not called, which needs a callback, a Lineage other
	// than -1 and a live variable.
	Changed.Add(Variable);
	if (OnRoomVariable && Lineage != -1 && Variable.IsValid())
	{
		OnRoomVariable(Variable.Get());
	}
}

void UVornicRoomClock::OnWritten(TWeakObjectPtr<UEventsVariable> Variable)
{
	// Add replaces the earlier time, so writes at 10.0 and 10.3 settle at 10.8, not at 10.5.
	WrittenAt.Add(Variable, FPlatformTime::Seconds());
	ArmSettled();
}

// Keeps at most one timer for all written variables, aimed at the earliest to settle. Does nothing
// unless hosting, with a world and at least one recorded write.
void UVornicRoomClock::ArmSettled()
{
	UWorld* World = GetWorld();
	if (Mode != Host || WrittenAt.Num() == 0 || !World)
	{
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	// A running timer is left alone even if later writes moved the earliest time back; SettleStep
	// then finds nothing settled and arms again. A paused timer does not count and is replaced.
	if (Timers.TimerExists(SettleTimer) && !Timers.IsTimerPaused(SettleTimer))
	{
		return;
	}
	double Earliest = MAX_dbl;
	for (const TPair<TWeakObjectPtr<UEventsVariable>, double>& Pair : WrittenAt)
	{
		Earliest = FMath::Min(Earliest, Pair.Value);
	}
	const double Delay = Earliest + SettleSeconds - FPlatformTime::Seconds();
	// SetTimer clears a timer whose rate is not positive, hence the floor of 0.001. The added
	// millisecond lets the step land just past the limit: written at 10.0 and armed at 10.2, it
	// fires after about 0.301 s.
	const float Rate = static_cast<float>(Delay < 0.0 ? 0.001 : Delay + 0.001);
	Timers.SetTimer(SettleTimer, TDelegate<void()>::CreateWeakLambda(this, [this] { SettleStep(); }), Rate, false, Rate);
}

void UVornicRoomClock::SettleStep()
{
	// Dropped first, because the timer manager can still know the handle during its own callback,
	// and ArmSettled would then take the timer as running and not arm a new one.
	SettleTimer.Invalidate();
	const double Now = FPlatformTime::Seconds();
	bool bAnySettled = false;
	for (const TPair<TWeakObjectPtr<UEventsVariable>, double>& Pair : WrittenAt)
	{
		bAnySettled |= Now - Pair.Value >= SettleSeconds;
	}
	// Waking up too early sends no frame; the call to ArmSettled below waits for the remaining
	// time.
	if (bAnySettled)
	{
		const TSharedRef<FJsonObject> Frame = MakeShared<FJsonObject>();
		BuildFrame(Frame, true);
		SendOrCollect(Frame);
	}
	ArmSettled();
}

// Removes every settled entry from WrittenAt and returns rows for those still alive and not in
// Exclude. An excluded or destroyed variable loses its entry without giving a row, so a second
// call does not return it. Younger entries stay for later.
TArray<TSharedPtr<FJsonValue>> UVornicRoomClock::TakeSettled(const TSet<TWeakObjectPtr<UEventsVariable>>& Exclude)
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	const double Now = FPlatformTime::Seconds();
	for (auto It = WrittenAt.CreateIterator(); It; ++It)
	{
		if (Now - It->Value < SettleSeconds)
		{
			continue;
		}
		if (const UEventsVariable* Variable = It->Key.Get(); Variable && !Exclude.Contains(It->Key))
		{
			Rows.Add(VariableRow(*Variable, Variable->ValueToRoomText()));
		}
		It.RemoveCurrent();
	}
	return Rows;
}

// Notes what a follower's variable held before a local write, so that RowIsBehind can later
// recognise a host row that predates the write. RoomValues supplies the old text, since the
// variable already holds the new one when its listeners run.
void UVornicRoomClock::OnOwnWrite(TWeakObjectPtr<UEventsVariable> Variable)
{
	const UEventsVariable* Written = Variable.Get();
	if (!Written)
	{
		return;
	}
	const FString Before = RoomValues.FindOrAdd(Variable);
	const FString Now = Written->ValueToRoomText();
	// ApplyRows also ends up here when it tells the listeners. Those changes come from the host
	// and must not count as own writes, but RoomValues still has to follow them.
	if (!bApplyingRows)
	{
		const FOwnWrite Write{TickGen, Before};
		OwnWrites.FindOrAdd(Variable).Add(Write);
		for (FMyInput& Entry : MyInputs)
		{
			// The write is also attached to inputs made at most 30 ticks ago. The first test keeps
			// the subtraction from running below zero.
			if (Entry.TickGen <= TickGen && TickGen - Entry.TickGen <= 30)
			{
				Entry.Writes.FindOrAdd(Variable).Add(Write);
			}
		}
	}
	RoomValues.Add(Variable, Now);
}

// Compares room texts by what they mean for the variable's type: "1" and "1.0" match as NUMBER, "
// 7" and "7" as INTEGER. Other types, and a null variable, compare as text ignoring case.
bool UVornicRoomClock::SameRoomValue(const UEventsVariable* Variable, const FString& A, const FString& B)
{
	const EVariableType Type = Variable ? Variable->GetType() : EVariableType::STRING;
	switch (Type)
	{
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		return FCString::Atod(*A.TrimStartAndEnd()) == FCString::Atod(*B.TrimStartAndEnd());
	case EVariableType::INTEGER:
	{
		const FTCHARToUTF8 TextA(*A.TrimStartAndEnd());
		const FTCHARToUTF8 TextB(*B.TrimStartAndEnd());
		return VornicClockJson::ToInt32(std::strtoll(TextA.Get(), nullptr, 10)) == VornicClockJson::ToInt32(std::strtoll(TextB.Get(), nullptr, 10));
	}
	default:
		return A.Equals(B, ESearchCase::IgnoreCase);
	}
}

// Tells whether a host row only repeats what this machine held before it ran ahead. The first own
// write after LocalTick has in Before the value at that tick. With LocalTick 100 and writes at 98
// (before "1") and 103 (before "2"), row "2" is behind while "5" is not. Relies on writes being
// appended in tick order; without a LocalTick nothing is behind.
bool UVornicRoomClock::RowIsBehind(UEventsVariable* Variable, const FString& RowText, TOptional<uint64> LocalTick) const
{
	const TArray<FOwnWrite>* Writes = LocalTick.IsSet() ? OwnWrites.Find(Variable) : nullptr;
	if (!Writes)
	{
		return false;
	}
	for (const FOwnWrite& Write : *Writes)
	{
		if (Write.TickGen > *LocalTick)
		{
			return SameRoomValue(Variable, Write.Before, RowText);
		}
	}
	return false;
}

// Works in two passes: all values are set silently, then the listeners are told, so a listener
// never sees a half-applied set of rows. A replay skips the second pass. Malformed rows and
// unknown variables are passed over one by one. Returns the number of distinct variables changed.
int32 UVornicRoomClock::ApplyRows(const TArray<TSharedPtr<FJsonValue>>& Rows, bool bReplay, TOptional<uint64> LocalTick)
{
	TArray<UEventsVariable*> Changes;
	const TCHAR* Label = bReplay ? TEXT("replay") : TEXT("remote");
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		if (!Row.IsValid() || Row->Type != EJson::Array || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 2)
		{
			continue;
		}
		const TSharedPtr<FJsonValue>& GuidCell = (*Cells)[0];
		if (!GuidCell.IsValid() || GuidCell->Type != EJson::String)
		{
			continue;
		}
		const FString GuidText = VornicCollab::NormGuid(GuidCell->AsString());
		UEventsVariable* Variable = GuidText.IsEmpty() ? nullptr : FindRoomVariable(GuidText);
		if (!Variable)
		{
			continue;
		}
		const FString Text = VornicCollab::JsonText((*Cells)[1], FString());
		if (Variable->HasValue(Text))
		{
			continue;
		}
		// Applies only inside ApplyState; rows written back by CloseWindowIfSettled are not
		// weighed against the player's inputs.
		if (bApplyingFrame && RowBeforeMyInput(Variable, Text, FrameHostTick))
		{
			continue;
		}
		if (RowIsBehind(Variable, Text, LocalTick))
		{
			if (VornicCollab::IsTracing())
			{
				VornicCollab::Trace(FString::Printf(TEXT("var %s: row %s kept back, this machine is past the host's tick (%s)"),
					*VornicCollab::TraceText(Variable->Name), *Text, *Variable->ValueToRoomText()));
			}
			continue;
		}
		const FString Old = Variable->ValueToRoomText();
		SetSilently(Variable, Text);
		Variable->TraceChange(Old, Variable->ValueToRoomText(), Label);
		Changes.AddUnique(Variable);
	}
	for (UEventsVariable* Variable : Changes)
	{
		// Needed for replays too: no listener runs there, so OnOwnWrite would otherwise take an
		// outdated text as the value before the next write.
		RoomValues.Add(Variable, Variable->ValueToRoomText());
	}
	if (!bReplay)
	{
		// The earlier state is put back rather than false, so that a nested call does not end the
		// outer one's marking.
		const bool bWasApplying = bApplyingRows;
		bApplyingRows = true;
		for (UEventsVariable* Variable : Changes)
		{
			// A listener called earlier in this loop may have destroyed a later variable.
			if (IsValid(Variable))
			{
				TellListeners(Variable);
			}
		}
		bApplyingRows = bWasApplying;
	}
	return Changes.Num();
}

// Applying host frames -----------------------------------------------------------------------------

TFunction<void()> UVornicRoomClock::ApplyState(const TSharedRef<FJsonObject>& Frame)
{
	int64 C = 0;
	// A frame without a counter, or with one not above Clock, is a repeat or out of order and
	// changes nothing. With Clock at 41, frame 41 is ignored and 42 is taken. The returned
	// function is the work the frame triggers, left for the caller to run; it is empty when there
	// is none.
	if (!VornicClockJson::ReadInt(*Frame, TEXT("c"), C) || C <= Clock)
	{
		return {};
	}
	Clock = C;
	++FrameCount;
	int64 Notice = 0;
	const bool bNotice = VornicClockJson::ReadInt(*Frame, TEXT("rn"), Notice) && Notice != 0;
	// Notice frames are counted apart and do not age early releases, since ExpireEarly subtracts
	// RevealNotices from Clock.
	if (bHostReveals && bNotice)
	{
		++RevealNotices;
	}
	else
	{
		ExpireEarly();
	}
	int64 Hw = 0;
	if (VornicClockJson::ReadInt(*Frame, TEXT("hw"), Hw))
	{
		// The host sends milliseconds; HostWall holds seconds, paired with the local time of
		// arrival.
		HostWall = static_cast<double>(Hw) / 1000.0;
		HostWallAt = FPlatformTime::Seconds();
	}
	TOptional<uint64> LocalTick;
	int64 Tg = 0;
	const bool bHasTg = VornicClockJson::ReadInt(*Frame, TEXT("tg"), Tg);
	// Maps the host's tick onto the local count through the previous frame. If host tick 500
	// arrived at local tick 200, a frame with 506 stands for local tick 206, and own writes from
	// 207 on are ahead of it. On the first frame, or when the host's tick went back, LocalTick
	// stays unset and RowIsBehind holds nothing back.
	if (HostTickGen.IsSet() && bHasTg && Tg >= *HostTickGen)
	{
		LocalTick = TickGenAtFrame + (static_cast<uint64>(Tg) - static_cast<uint64>(*HostTickGen));
	}
	if (bHasTg)
	{
		HostTickGen = Tg;
	}
	else
	{
		HostTickGen.Reset();
	}
	// Must follow the computation of LocalTick, which still needs the tick of the previous frame.
	TickGenAtFrame = TickGen;
	TrackMyInputs(*Frame, bHasTg ? TOptional<int64>(Tg) : TOptional<int64>());

	bApplyingFrame = true;
	FrameHostTick = HostTickGen;
	const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
	if (Frame->TryGetArrayField(TEXT("v"), Rows) && Rows)
	{
		ApplyRows(*Rows, false, LocalTick);
	}
	const TArray<TSharedPtr<FJsonValue>>* Settled = nullptr;
	// Settled rows go in as a replay, so listeners are not told; the watchers are primed again
	// only if a value really changed.
	if (Frame->TryGetArrayField(TEXT("sv"), Settled) && Settled && ApplyRows(*Settled, true, LocalTick) > 0)
	{
		RePrimeWatchers();
	}
	bApplyingFrame = false;
	FrameHostTick.Reset();
	// Own writes up to now can be forgotten: the next LocalTick is never below TickGenAtFrame, so
	// none of them could lie after it.
	OwnWrites.Reset();
	for (TPair<TWeakObjectPtr<UEventsVariable>, FString>& Pair : RoomValues)
	{
		if (const UEventsVariable* Variable = Pair.Key.Get())
		{
			// Takes in rows that were held back as well, so every entry matches the variable's
			// present value.
			Pair.Value = Variable->ValueToRoomText();
		}
	}
	const TSharedPtr<FJsonValue> Random = Frame->TryGetField(TEXT("g"));
	if (Random.IsValid() && Random->Type == EJson::Number)
	{
		const TOptional<double> Current = RoomRandomState();
		if (!Current.IsSet() || *Current != Random->AsNumber())
		{
			SetRoomRandomState(Random->AsNumber());
		}
	}
	FRevealList Reveals = ParseReveals(*Frame);

	const TSharedPtr<FJsonValue> Released = Frame->TryGetField(TEXT("w"));
	if (Released.IsValid() && Released->Type == EJson::String)
	{
		const FString Id = Released->AsString();
		const bool bWasOpen = OpenAtJoin.Remove(Id) > 0;
		TDelegate<void()> Work;
		// If the wait is already here, its work is returned: as a replay when Adopt marked it,
		// otherwise through FollowStretch with the frame's reveals. If not, the release is kept in
		// Arrived.
		if (Waiting.RemoveAndCopyValue(Id, Work))
		{
			if (ReplayWaiting.Remove(Id) > 0)
			{
				return [this, Work] {
					++ReplayDepth;
					Work.ExecuteIfBound();
					--ReplayDepth;
				};
			}
			return [this, Work, Reveals] { FollowStretch(Reveals, [&Work] { Work.ExecuteIfBound(); }); };
		}
		if (bWasOpen)
		{
			// The host still had this key open at the join, so the local wait may come much later
			// and the release must not expire.
			Arrived.Add(Id, NeverExpires);
		}
		else if (!Passed(Id))
		{
			// Stored less the notices seen so far. With Clock 50 and 4 notices, 46 is kept; at
			// Clock 52 with no new notice, 52 - (4 + 46) = 2 and the release is dropped. Each
			// further notice puts that off by one.
			Arrived.Add(Id, Clock - RevealNotices);
		}
		// Reveals are held only beside a stored release; a release that Passed rejected leaves
		// nothing behind.
		if (Reveals.Num() > 0 && Arrived.Contains(Id))
		{
			HeldStretches.Add(Id, Reveals);
		}
		return {};
	}
	const TSharedPtr<FJsonValue> Fired = Frame->TryGetField(TEXT("s"));
	if (Fired.IsValid() && Fired->Type == EJson::String)
	{
		// A notice frame only announces the source; its handler does not run for it.
		if (bHostReveals && bNotice)
		{
			return {};
		}
		const FString Name = Fired->AsString();
		TArray<TSharedPtr<FJsonValue>> Args;
		const TArray<TSharedPtr<FJsonValue>>* ArgArray = nullptr;
		if (Frame->TryGetArrayField(TEXT("a"), ArgArray) && ArgArray)
		{
			Args = *ArgArray;
		}
		FVornicClockHandler Handler;
		// A name registered per entity is resolved by the GUID in the first argument alone. When
		// that finds no handler, Sources is not tried, and the frame can still carry an input
		// below.
		if (const TMap<FString, FVornicClockHandler>* PerEntity = EntitySources.Find(Name))
		{
			if (Args.Num() > 0 && Args[0].IsValid() && Args[0]->Type == EJson::String)
			{
				if (const FVornicClockHandler* Found = PerEntity->Find(VornicCollab::NormGuid(Args[0]->AsString())))
				{
					Handler = *Found;
				}
			}
		}
		else if (const FVornicClockHandler* Found = Sources.Find(Name))
		{
			Handler = *Found;
		}
		if (Handler)
		{
			return [this, Handler, Args, Reveals] { FollowStretch(Reveals, [&Handler, &Args] { Handler(Args); }); };
		}
	}
	const TSharedPtr<FJsonObject>* InputObject = nullptr;
	if (Frame->TryGetObjectField(TEXT("i"), InputObject) && InputObject && InputObject->IsValid() && OnInput)
	{
		const TSharedRef<FJsonObject> Message = InputObject->ToSharedRef();
		return [this, Message] {
			// Checked again because the callback may have been cleared between building this
			// function and running it.
			if (OnInput)
			{
				OnInput(Message);
			}
		};
	}
	return {};
}

void UVornicRoomClock::ExpireEarly()
{
	for (auto It = Arrived.CreateIterator(); It; ++It)
	{
		if (It->Value == NeverExpires || Clock - (RevealNotices + It->Value) < EarlyReleaseFrames)
		{
			continue;
		}
		FString Base;
		int32 Number = 0;
		if (SplitNumbered(It->Key, Base, Number))
		{
			// The dropped number now counts as used: losing "x#5" raises the counter of "x" to at
			// least 5, so Passed rejects a repeat of that release.
			int32& Count = Counters.FindOrAdd(Base);
			Count = FMath::Max(Count, Number);
		}
		if (VornicCollab::IsTracing())
		{
			VornicCollab::Trace(FString::Printf(TEXT("clock: release %s dropped, no wait for it here after %d frames"), *It->Key, static_cast<int32>(EarlyReleaseFrames)));
		}
		HeldStretches.Remove(It->Key);
		It.RemoveCurrent();
	}
}

// True when the key's number is at or below its base's counter and nothing waits for it. A base
// without a counter counts as 0, and a key without '#' never passes.
bool UVornicRoomClock::Passed(const FString& NumberedKeyText) const
{
	FString Base;
	int32 Number = 0;
	if (!SplitNumbered(NumberedKeyText, Base, Number))
	{
		return false;
	}
	const int32* Count = Counters.Find(Base);
	if (Number > (Count ? *Count : 0))
	{
		return false;
	}
	return !Waiting.Contains(NumberedKeyText);
}

// Joining a running room ---------------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> UVornicRoomClock::SnapshotRow() const
{
	TArray<TSharedPtr<FJsonValue>> Row;
	Row.Add(MakeShared<FJsonValueNumber>(static_cast<double>(Clock)));
	const TOptional<double> Random = RoomRandomState();
	// Null holds the place when there is no random state, because Adopt reads the cells by
	// position.
	Row.Add(Random.IsSet() ? TSharedPtr<FJsonValue>(MakeShared<FJsonValueNumber>(*Random)) : TSharedPtr<FJsonValue>(MakeShared<FJsonValueNull>()));
	TArray<TSharedPtr<FJsonValue>> Entries;
	for (const TPair<FString, int32>& Pair : Counters)
	{
		// Done is the highest number with no open timer at or below it. With counter 7 and timers
		// 5 and 7 open, the entry is [base, 4, 7], from which Adopt takes 5 to 7 as open.
		int32 Done = Pair.Value;
		if (const TSet<int32>* Open = OpenTimers.Find(Pair.Key))
		{
			for (const int32 Number : *Open)
			{
				Done = FMath::Min(Done, Number - 1);
			}
		}
		Entries.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
			MakeShared<FJsonValueString>(Pair.Key), MakeShared<FJsonValueNumber>(Done), MakeShared<FJsonValueNumber>(Pair.Value)}));
	}
	Row.Add(MakeShared<FJsonValueArray>(Entries));
	return Row;
}

// Brings a follower up to the host's SnapshotRow. Returns true when there is catching up to do,
// that is queued steps on a first join or waits the host has already finished; false also when not
// a follower or when the row is too short.
bool UVornicRoomClock::Adopt(const TArray<TSharedPtr<FJsonValue>>& Row, TArray<FVornicPriorValue> InPriorValues, TArray<FVornicRewind> InRewinds)
{
	if (Mode != Follower || Row.Num() < 3)
	{
		return false;
	}
	// Has to be read before Clock and bAdopted change below.
	const bool bFirstJoin = Clock == 0 && !bAdopted;
	bAdopted = true;
	int64 HostClock = 0;
	if (VornicClockJson::ValueInt(Row[0], HostClock))
	{
		Clock = FMath::Max(Clock, HostClock);
	}
	// The old pairing of host and local ticks does not hold across a join, so the next frame
	// starts a new one.
	HostTickGen.Reset();
	MyInputs.Reset();
	if (Row[1].IsValid() && Row[1]->Type == EJson::Number)
	{
		SetRoomRandomState(Row[1]->AsNumber());
	}
	// Copied before the loop below raises Counters to the host's numbers.
	ReplayCounters = Counters;
	TMap<FString, int32> PreJoin;
	const TArray<TSharedPtr<FJsonValue>>* Entries = nullptr;
	if (Row[2].IsValid() && Row[2]->Type == EJson::Array && Row[2]->TryGetArray(Entries) && Entries)
	{
		for (const TSharedPtr<FJsonValue>& Entry : *Entries)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			if (!Entry.IsValid() || Entry->Type != EJson::Array || !Entry->TryGetArray(Cells) || !Cells || Cells->Num() < 2)
			{
				continue;
			}
			const FString BaseKey = VornicCollab::JsonText((*Cells)[0], FString());
			int64 DoneValue = 0;
			VornicClockJson::ValueInt((*Cells)[1], DoneValue);
			const int32 Done = VornicClockJson::ToInt32(DoneValue);
			int32 Counter = Done;
			int64 CounterValue = 0;
			if (Cells->Num() > 2 && VornicClockJson::ValueInt((*Cells)[2], CounterValue))
			{
				// An entry with only two cells has its counter equal to Done, and so no open keys.
				Counter = FMath::Max(Counter, VornicClockJson::ToInt32(CounterValue));
			}
			PreJoin.Add(BaseKey, Done);
			int32& Live = Counters.FindOrAdd(BaseKey);
			Live = FMath::Max(Live, Counter);
			// Held as int64 because Done + 1 would overflow at the int32 maximum. Done 4 with
			// counter 7 opens 5, 6 and 7; the limit below bounds the loop for a huge counter.
			const int64 First = FMath::Max<int64>(static_cast<int64>(Done) + 1, 1);
			static const TLimitSetting<int32> MaxOpenKeys(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxOpenKeysPerBase"), MaxOpenKeysPerBase, 1, 1 << 20);
			const int64 Last = FMath::Min<int64>(Counter, First + MaxOpenKeys.Get() - 1);
			for (int64 Number = First; Number <= Last; ++Number)
			{
				OpenAtJoin.Add(NumberedKey(BaseKey, static_cast<int32>(Number)));
			}
		}
	}
	for (auto It = Arrived.CreateIterator(); It; ++It)
	{
		// Runs after the counters were raised, so releases the host's numbers already cover are
		// discarded.
		if (Passed(It->Key))
		{
			It.RemoveCurrent();
		}
	}
	TArray<TDelegate<void()>> RunNow;
	for (auto It = Waiting.CreateIterator(); It; ++It)
	{
		FString Base;
		int32 Number = 0;
		const int32* Done = SplitNumbered(It->Key, Base, Number) ? PreJoin.Find(Base) : nullptr;
		// The host is past this wait, so its work runs in the catch-up. Others stay in Waiting,
		// marked so that ApplyState runs them as replays: with Done 4, "x#3" runs now and "x#6"
		// waits.
		if (Done && Number <= *Done)
		{
			RunNow.Add(MoveTemp(It->Value));
			It.RemoveCurrent();
		}
		else
		{
			ReplayWaiting.Add(It->Key);
		}
	}
	PreJoinCounts = MoveTemp(PreJoin);
	if (bFirstJoin && NextTickQueue.Num() > 0)
	{
		bWindowPending = true;
		for (TDelegate<void()>& Queued : NextTickQueue)
		{
			// Steps queued before the first join belong to the time before the host's state, so
			// each is wrapped to run as a pre-join step.
			Queued = PreJoinStep(MoveTemp(Queued));
		}
	}
	else if (RunNow.Num() == 0)
	{
		return false;
	}
	// An open window has already used its prior values and rewinds; a second join must not replace
	// them midway.
	if (!Window.IsSet())
	{
		PriorValues = MoveTemp(InPriorValues);
		Rewinds = MoveTemp(InRewinds);
	}
	if (RunNow.Num() > 0)
	{
		FInboxItem& Item = Inbox.AddDefaulted_GetRef();
		Item.Action = [this, RunNow] { CatchUp(RunNow); };
		// Drained at once only when no work is pending, stepped or held; otherwise the item stays
		// in the inbox.
		if (!Pending && !bStepped && !KeyHold.IsSet())
		{
			Drain();
		}
	}
	return true;
}

// Catch-up window ----------------------------------------------------------------------------------

void UVornicRoomClock::CatchUp(TArray<TDelegate<void()>> Steps)
{
	if (!Window.IsSet())
	{
		if (VornicCollab::IsTracing())
		{
			VornicCollab::Trace(FString::Printf(TEXT("catch-up open (replaying %d frames)"), Steps.Num()));
		}
		OpenWindow();
	}
	// While the depth is above zero CloseWindowIfSettled returns early, so a step cannot close the
	// window under the steps after it.
	++ReplayDepth;
	for (const TDelegate<void()>& Step : Steps)
	{
		Step.ExecuteIfBound();
	}
	--ReplayDepth;
	CloseWindowIfSettled();
}

void UVornicRoomClock::RePrimeWatchers() const
{
	if (IsValid(Owner))
	{
		Owner->RePrimeVariableWatchers();
	}
}

void UVornicRoomClock::OpenWindow()
{
	Window.Emplace();
	bWindowPending = false;
	for (UEventsVariable* Variable : RoomVariables())
	{
		// Saved before anything is set back, since these are the values that closing restores.
		Window->Saved.Emplace(Variable, Variable->ValueToRoomText());
	}
	for (const FVornicPriorValue& Prior : PriorValues)
	{
		UEventsVariable* Variable = Prior.Variable.Get();
		// Set back only while the variable still holds After. With Before "0" and After "1", a
		// value of "1" becomes "0", but "5" was changed by something else and stays.
		if (!IsValid(Variable) || !Variable->HasValue(Prior.After) || Variable->HasValue(Prior.Before))
		{
			continue;
		}
		SetSilently(Variable, Prior.Before);
		Variable->TraceChange(Prior.After, Prior.Before, TEXT("replay"));
		Window->bRestored = true;
	}
	PriorValues.Reset();
	for (const FVornicRewind& Rewind : Rewinds)
	{
		if (Rewind.Undo)
		{
			Rewind.Undo();
		}
	}
	// Kept in the window so that closing can call Redo for what Undo took back here.
	Window->Rewinds = MoveTemp(Rewinds);
	Rewinds.Reset();
	if (Window->bRestored)
	{
		RePrimeWatchers();
	}
}

// Called whenever replayed work may have ended; closes only when no replay is running and no
// window work or pre-join step is left.
void UVornicRoomClock::CloseWindowIfSettled()
{
	if (!Window.IsSet() || ReplayDepth > 0 || Window->Pending > 0 || PreJoinSteps > 0)
	{
		return;
	}
	// The window is taken out first, so code called from here on sees none open.
	FReplayWindow Closed = MoveTemp(*Window);
	Window.Reset();
	if (VornicCollab::IsTracing())
	{
		VornicCollab::Trace(TEXT("catch-up closed"));
	}
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const TPair<TWeakObjectPtr<UEventsVariable>, FString>& Saved : Closed.Saved)
	{
		const UEventsVariable* Variable = Saved.Key.Get();
		if (IsValid(Variable) && !Variable->HasValue(Saved.Value))
		{
			Rows.Add(VariableRow(*Variable, Saved.Value));
		}
	}
	// Puts back the values saved at opening wherever the replay left a different one. As a replay
	// without a tick, it tells no listeners and holds no row back.
	const int32 Changed = ApplyRows(Rows, true, {});
	for (const FVornicRewind& Rewind : Closed.Rewinds)
	{
		if (Rewind.Redo)
		{
			Rewind.Redo();
		}
	}
	// Watchers also need priming when no value changed now but opening had set some back, as they
	// were primed on those earlier values.
	if (Closed.bRestored || Changed > 0)
	{
		RePrimeWatchers();
	}
	// Until this is cleared, Adopt leaves new catch-up work in the inbox instead of draining it at
	// once.
	bStepped = true;
	OnCaughtUp.ExecuteIfBound();
}

// The hold ends at the first of four conditions: its key is being waited for, no queued steps
// remain, more than 7 ticks have gone by (begun at 100, it ends at 108), or the deadline is
// reached. The last two keep it from lasting forever when the key never shows up.
bool UVornicRoomClock::HoldDone() const
{
	if (!KeyHold.IsSet())
	{
		return true;
	}
	return Waiting.Contains(KeyHold->Key) || NextTickQueue.Num() == 0 || TickGen - KeyHold->TickGen > 7 || FPlatformTime::Seconds() >= KeyHold->Deadline;
}
