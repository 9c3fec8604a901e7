#include "AdmissionDoor.h"

#include "NetLog.h"
#include "NetMessages.h"

#include "HAL/PlatformTime.h"
#include "Misc/Guid.h"
#include "Misc/SecureHash.h"

#include <cstring>

namespace UE::Net::Private
{
	// A check of the account a Hello or a Join named: waiting for its turn, running (counted until it
	// has answered, cancelled or not) or answered.
	struct FAccountCheck
	{
		FAdmissionDoor::FStartCheck Start;
		FAdmissionDoor::FOnChecked OnDone;
		TFunction<void()> Cancel;
		// The visit it answers (null once the visit left or ended it), the address group it counts
		// against and what its visit showed.
		FAdmissionVisit* Visit = nullptr;
		FString Group;
		EShown Shown = EShown::AccountOnly;
		bool bHello = false;
		bool bRunning = false;
		bool bAnswered = false;
		bool bCancelled = false;
	};

	namespace
	{
		// " (N more <What> since the last line)", or nothing when none was held back.
		FString HeldBack(int32 Held, const TCHAR* What)
		{
			return Held > 0 ? FString::Printf(TEXT(" (%d more %s since the last line)"), Held, What) : FString();
		}

		// The keyed hash a proof carries: of when it was made, its serial and the address group.
		FString ProofSignature(const uint8 (&Key)[32], int64 Issued, uint32 Serial, const FString& Group)
		{
			const FString Signed = FString::Printf(TEXT("%lld|%u|%s"), static_cast<long long>(Issued), Serial, *Group);
			const FTCHARToUTF8 Utf8(*Signed);
			uint8 Hash[FSHA1::DigestSize];
			FSHA1::HMACBuffer(Key, sizeof(Key), Utf8.Get(), Utf8.Length(), Hash);
			return BytesToHexLower(Hash, 16);
		}

		// The decimal number of Text from From up to the next '-' (at most MaxDigits digits); false
		// when there is none there. From moves past the '-'.
		bool ReadNumber(const FString& Text, int32& From, int32 MaxDigits, uint64& Out)
		{
			Out = 0;
			int32 Digits = 0;
			for (; From < Text.Len() && Text[From] != TEXT('-'); ++From, ++Digits)
			{
				const TCHAR Digit = Text[From];
				if (Digit < TEXT('0') || Digit > TEXT('9') || Digits >= MaxDigits)
				{
					return false;
				}
				Out = Out * 10 + static_cast<uint64>(Digit - TEXT('0'));
			}
			if (Digits == 0 || From >= Text.Len())
			{
				return false;
			}
			++From;
			return true;
		}
	}

	TQueueLink<FAdmissionVisit>& FGuestLinkOf::Get(FAdmissionVisit& Visit)
	{
		return Visit.GuestLink;
	}

	TQueueLink<FAdmissionVisit>& FWaitLinkOf::Get(FAdmissionVisit& Visit)
	{
		return Visit.WaitLink;
	}

	FAdmissionVisit::~FAdmissionVisit()
	{
		Leave();
	}

	void FAdmissionVisit::Leave()
	{
		if (Door != nullptr)
		{
			Door->Leave(*this);
		}
	}

	FAdmissionDoor::FAdmissionDoor()
	{
		Self->Door = this;
		// Two random GUIDs (the system's random source) key the proofs.
		for (int32 Half = 0; Half < 2; ++Half)
		{
			const FGuid Random = FGuid::NewGuid();
			const uint32 Words[4] = {Random.A, Random.B, Random.C, Random.D};
			std::memcpy(ProofKey + 16 * Half, Words, 16);
		}
	}

	FAdmissionDoor::~FAdmissionDoor()
	{
		// A check that answers later finds no door; every visit has left by now (its connection closed).
		Self->Door = nullptr;
	}

	void FAdmissionDoor::Arrive(FAdmissionVisit& Visit, UGameNetConnection* Connection, const FString& Group)
	{
		if (Visit.Door != nullptr)
		{
			Visit.Door->Leave(Visit);
		}
		Visit.Door = this;
		Visit.Connection = Connection;
		Visit.Group = Group;
		Visit.bJoined = false;
		Visit.bProven = false;
	}

	void FAdmissionDoor::Leave(FAdmissionVisit& Visit)
	{
		if (Visit.Door != this)
		{
			return;
		}
		Unplace(Visit);
		EndCheck(Visit);
		Visit.Door = nullptr;
		Visit.Connection = nullptr;
	}

	void FAdmissionDoor::Joined(FAdmissionVisit& Visit)
	{
		Visit.bJoined = true;
		FGuestQueue::Leave(Visit);
	}

	void FAdmissionDoor::Unplace(FAdmissionVisit& Visit)
	{
		if (!Visit.bPlaced)
		{
			return;
		}
		FGuestQueue::Leave(Visit);
		Visit.bPlaced = false;
		--Placed;
	}

	// Places --------------------------------------------------------------------------------------

	bool FAdmissionDoor::ShowProof(FAdmissionVisit& Visit, const FString& Proof)
	{
		if (Visit.Door == this && !Visit.bProven && !Proof.IsEmpty())
		{
			Visit.bProven = SpendProof(Proof, Visit.Group);
		}
		return Visit.bProven;
	}

	bool FAdmissionDoor::TakePlace(FAdmissionVisit& Visit, bool bVouched, FAdmissionVisit*& OutGivesWay, FString& OutGiveWayProof, FString& OutProof)
	{
		OutGivesWay = nullptr;
		if (Visit.Door != this || Visit.bPlaced)
		{
			return Visit.Door == this;
		}
		const EStanding Standing = bVouched ? EStanding::Vouched : Visit.bProven ? EStanding::Proven : EStanding::Anonymous;
		if (Limits.MaxPlaces > 0 && Placed >= Limits.MaxPlaces && !MakePlaceRoom(Standing, OutGivesWay))
		{
			OutProof = MakeProof(Visit.Group);
			return false;
		}
		if (OutGivesWay != nullptr)
		{
			OutGiveWayProof = MakeProof(OutGivesWay->Group);
		}
		Visit.bPlaced = true;
		Visit.Standing = Standing;
		Visit.PlacedAt = FPlatformTime::Seconds();
		++Placed;
		if (Standing != EStanding::Vouched && !Visit.bJoined)
		{
			Guests[static_cast<int32>(Standing)].PushBack(Visit);
		}
		return true;
	}

	bool FAdmissionDoor::MakePlaceRoom(EStanding Standing, FAdmissionVisit*& OutGivesWay)
	{
		// Players and vouched connections are in no list: anonymous guests share only what they leave.
		const double Overdue = FPlatformTime::Seconds() - Limits.FairJoinSeconds;
		for (int32 Rank = 0; Rank < 2 && Rank <= static_cast<int32>(Standing); ++Rank)
		{
			FAdmissionVisit* First = Guests[Rank].Head;
			if (First == nullptr || (Rank == static_cast<int32>(Standing) && First->PlacedAt > Overdue))
			{
				continue;
			}
			Unplace(*First);
			OutGivesWay = First;
			return true;
		}
		return false;
	}

	// Proofs --------------------------------------------------------------------------------------

	void FAdmissionDoor::ResizeProofs()
	{
		const int32 Wanted = FMath::Max(1, Limits.MaxProofs);
		if (Wanted == SpentBitsFor)
		{
			return;
		}
		// The proofs handed out before count for none: what was spent of them is not kept.
		SpentBitsFor = Wanted;
		SpentBits.Init(0, (Wanted + 63) / 64);
		ProofFloor = NextProof;
	}

	FString FAdmissionDoor::MakeProof(const FString& Group)
	{
		// "<milliseconds of the engine clock>-<serial>-<keyed hash of them and the address group>": a
		// peer that echoes it shows it was at that address when the door wrote it, since when, and
		// which of the door's proofs it is, so that it is taken once.
		ResizeProofs();
		const uint64 Serial = NextProof++;
		const uint64 Bit = Serial % static_cast<uint64>(SpentBitsFor);
		SpentBits[static_cast<int32>(Bit / 64)] &= ~(uint64(1) << (Bit % 64));
		const int64 Issued = static_cast<int64>(FPlatformTime::Seconds() * 1000.0);
		const uint32 Short = static_cast<uint32>(Serial);
		return FString::Printf(TEXT("%lld-%u-%s"), static_cast<long long>(Issued), Short, *ProofSignature(ProofKey, Issued, Short, Group));
	}

	bool FAdmissionDoor::SpendProof(const FString& Proof, const FString& Group)
	{
		ResizeProofs();
		int32 At = 0;
		uint64 Issued = 0;
		uint64 Short = 0;
		if (Proof.IsEmpty() || Proof.Len() > MaxReturnProofChars || !ReadNumber(Proof, At, 18, Issued) || !ReadNumber(Proof, At, 10, Short) || Short > MAX_uint32)
		{
			return false;
		}
		const double Age = FPlatformTime::Seconds() - static_cast<double>(Issued) / 1000.0;
		if (Age < -1.0 || Age > Limits.ProofSeconds)
		{
			return false;
		}
		const FString Expected = ProofSignature(ProofKey, static_cast<int64>(Issued), static_cast<uint32>(Short), Group);
		const FString Given = Proof.Mid(At);
		if (Given.Len() != Expected.Len())
		{
			return false;
		}
		// Compared in full, whatever differs first.
		uint32 Differ = 0;
		for (int32 Index = 0; Index < Expected.Len(); ++Index)
		{
			Differ |= static_cast<uint32>(Given[Index] ^ Expected[Index]);
		}
		if (Differ != 0)
		{
			return false;
		}
		// The serial in full: the latest one handed out with these low bits.
		const uint64 Latest = NextProof - 1;
		const uint32 Back = static_cast<uint32>(Latest) - static_cast<uint32>(Short);
		if (Latest == 0 || Back > Latest || Back >= static_cast<uint32>(SpentBitsFor) || Latest - Back < ProofFloor)
		{
			return false;
		}
		const uint64 Bit = (Latest - Back) % static_cast<uint64>(SpentBitsFor);
		uint64& Word = SpentBits[static_cast<int32>(Bit / 64)];
		const uint64 Mask = uint64(1) << (Bit % 64);
		if ((Word & Mask) != 0)
		{
			return false;
		}
		Word |= Mask;
		return true;
	}

	// Account checks ------------------------------------------------------------------------------

	bool FAdmissionDoor::HasTurn(EShown Shown, bool bHello) const
	{
		const auto Below = [](int32 Count, int32 Max) { return Max <= 0 || Count < Max; };
		return Below(Running, Limits.MaxChecks) && (!bHello || RunningHello < Limits.MaxHelloChecks) &&
			(Shown != EShown::AccountOnly || Below(RunningAccountOnly, Limits.MaxAccountOnlyChecks));
	}

	bool FAdmissionDoor::IsWaitingFrom(EShown Shown) const
	{
		for (int32 Rank = static_cast<int32>(Shown); Rank < NumShown; ++Rank)
		{
			if (Waiting[Rank].Head != nullptr)
			{
				return true;
			}
		}
		return false;
	}

	bool FAdmissionDoor::IsGroupFull(const FString& Group) const
	{
		const int32* Held = Group.IsEmpty() || Limits.MaxChecksPerGroup <= 0 ? nullptr : HeldByGroup.Find(Group);
		return Held != nullptr && *Held >= Limits.MaxChecksPerGroup;
	}

	void FAdmissionDoor::Hold(const FString& Group)
	{
		if (!Group.IsEmpty())
		{
			++HeldByGroup.FindOrAdd(Group);
		}
	}

	void FAdmissionDoor::Release(const FString& Group)
	{
		int32* Held = Group.IsEmpty() ? nullptr : HeldByGroup.Find(Group);
		if (Held != nullptr && --*Held <= 0)
		{
			HeldByGroup.Remove(Group);
		}
	}

	FAdmissionVisit* FAdmissionDoor::WaitingToGiveWay() const
	{
		for (int32 Rank = 0; Rank < NumShown; ++Rank)
		{
			FAdmissionVisit* Most = nullptr;
			int32 MostHeld = -1;
			// From the last to come: of those whose groups hold as much, the last gives way.
			for (FAdmissionVisit* Visit = Waiting[Rank].Tail; Visit != nullptr; Visit = Visit->WaitLink.Prev)
			{
				const int32* Held = Visit->Group.IsEmpty() ? nullptr : HeldByGroup.Find(Visit->Group);
				const int32 GroupHeld = Held != nullptr ? *Held : 1;
				if (GroupHeld > MostHeld)
				{
					Most = Visit;
					MostHeld = GroupHeld;
				}
			}
			if (Most != nullptr)
			{
				return Most;
			}
		}
		return nullptr;
	}

	TSharedRef<FAccountCheck> FAdmissionDoor::NewCheck(FAdmissionVisit& Visit, EShown Shown, bool bHello, FStartCheck Start, FOnChecked OnDone)
	{
		const TSharedRef<FAccountCheck> Check = MakeShared<FAccountCheck>();
		Check->Start = MoveTemp(Start);
		Check->OnDone = MoveTemp(OnDone);
		Check->Visit = &Visit;
		Check->Group = Visit.Group;
		Check->Shown = Shown;
		Check->bHello = bHello;
		Visit.Check = Check;
		Hold(Visit.Group);
		return Check;
	}

	bool FAdmissionDoor::CheckAtHello(FAdmissionVisit& Visit, FStartCheck Start, FOnChecked OnDone)
	{
		const EShown Shown = Visit.bProven ? EShown::Proof : EShown::AccountOnly;
		if (Visit.Door != this || Visit.Check.IsValid() || !HasTurn(Shown, true) || IsWaitingFrom(Shown) || IsGroupFull(Visit.Group))
		{
			return false;
		}
		Run(NewCheck(Visit, Shown, true, MoveTemp(Start), MoveTemp(OnDone)));
		return true;
	}

	ECheckTurn FAdmissionDoor::CheckAtJoin(FAdmissionVisit& Visit, bool bHellosAccount, FStartCheck Start, FOnChecked OnDone, FAdmissionVisit*& OutGivesWay,
		FString& OutGiveWayProof, FString& OutProof)
	{
		OutGivesWay = nullptr;
		if (Visit.Door != this || Visit.Check.IsValid())
		{
			return IsWaiting(Visit) ? ECheckTurn::Waiting : ECheckTurn::Running;
		}
		const EShown Shown = static_cast<EShown>((Visit.bProven ? 2 : 0) + (bHellosAccount ? 1 : 0));
		if (HasTurn(Shown, false) && !IsWaitingFrom(Shown))
		{
			Run(NewCheck(Visit, Shown, false, MoveTemp(Start), MoveTemp(OnDone)));
			return ECheckTurn::Running;
		}
		// It would wait: while its group has its share, and the room to wait in, or the place of one
		// that showed less or whose group holds more.
		bool bMayWait = !IsGroupFull(Visit.Group);
		if (bMayWait && Limits.MaxWaitingChecks > 0 && NumWaiting >= Limits.MaxWaitingChecks)
		{
			FAdmissionVisit* Other = WaitingToGiveWay();
			const int32* OtherHeld = Other != nullptr && !Other->Group.IsEmpty() ? HeldByGroup.Find(Other->Group) : nullptr;
			const int32* OwnHeld = Visit.Group.IsEmpty() ? nullptr : HeldByGroup.Find(Visit.Group);
			const EShown OtherShown = Other != nullptr ? Other->Check->Shown : EShown::ProofAndHellosAccount;
			const bool bGivesWay = Other != nullptr &&
				(OtherShown < Shown || (OtherShown == Shown && (OtherHeld != nullptr ? *OtherHeld : 1) > (OwnHeld != nullptr ? *OwnHeld : 0) + 1));
			bMayWait = bGivesWay;
			if (bGivesWay)
			{
				EndCheck(*Other);
				OutGivesWay = Other;
				OutGiveWayProof = MakeProof(Other->Group);
			}
		}
		if (!bMayWait)
		{
			OutProof = MakeProof(Visit.Group);
			return ECheckTurn::Busy;
		}
		NewCheck(Visit, Shown, false, MoveTemp(Start), MoveTemp(OnDone));
		Waiting[static_cast<int32>(Shown)].PushBack(Visit);
		++NumWaiting;
		return ECheckTurn::Waiting;
	}

	void FAdmissionDoor::StopWaiting(FAdmissionVisit& Visit)
	{
		if (IsWaiting(Visit))
		{
			FWaitQueue::Leave(Visit);
			--NumWaiting;
		}
	}

	void FAdmissionDoor::Run(const TSharedRef<FAccountCheck>& Check)
	{
		Check->bRunning = true;
		++Running;
		RunningHello += Check->bHello ? 1 : 0;
		RunningAccountOnly += Check->Shown == EShown::AccountOnly ? 1 : 0;
		const FStartCheck Start = MoveTemp(Check->Start);
		TFunction<void()> Cancel = Start([Cell = Self, Check](const FUniqueNetIdRepl& UniqueId) {
			if (Cell->Door != nullptr)
			{
				Cell->Door->Answered(*Check, UniqueId);
				return;
			}
			Check->bAnswered = true;
			Check->Cancel.Reset();
			Check->OnDone.Reset();
		});
		if (Check->bAnswered)
		{
			return;
		}
		if (Check->bCancelled)
		{
			// Its visit left while it started.
			if (Cancel)
			{
				Cancel();
			}
			return;
		}
		Check->Cancel = MoveTemp(Cancel);
	}

	void FAdmissionDoor::Answered(FAccountCheck& Check, const FUniqueNetIdRepl& UniqueId)
	{
		if (Check.bAnswered)
		{
			return;
		}
		Check.bAnswered = true;
		if (Check.bRunning)
		{
			Check.bRunning = false;
			--Running;
			RunningHello -= Check.bHello ? 1 : 0;
			RunningAccountOnly -= Check.Shown == EShown::AccountOnly ? 1 : 0;
			Release(Check.Group);
		}
		Check.Cancel.Reset();
		const FOnChecked OnDone = MoveTemp(Check.OnDone);
		FAdmissionVisit* Visit = Check.Visit;
		Check.Visit = nullptr;
		if (Visit != nullptr)
		{
			Visit->Check.Reset();
			if (OnDone)
			{
				OnDone(UniqueId);
			}
		}
		StartWaiting();
	}

	void FAdmissionDoor::EndCheck(FAdmissionVisit& Visit)
	{
		const TSharedPtr<FAccountCheck> Check = MoveTemp(Visit.Check);
		Visit.Check.Reset();
		if (!Check.IsValid())
		{
			return;
		}
		Check->Visit = nullptr;
		Check->OnDone.Reset();
		if (IsWaiting(Visit))
		{
			// Never started: it held nothing but its place among the waiting.
			StopWaiting(Visit);
			Release(Check->Group);
			return;
		}
		if (!Check->bRunning || Check->bAnswered)
		{
			return;
		}
		// It counts until it has let go (its answer, which may come at once).
		Check->bCancelled = true;
		const TFunction<void()> Cancel = MoveTemp(Check->Cancel);
		if (Cancel)
		{
			Cancel();
		}
	}

	void FAdmissionDoor::StartWaiting()
	{
		if (bStartingWaiting)
		{
			return;
		}
		bStartingWaiting = true;
		// What showed most first, each in the order it came.
		for (int32 Rank = NumShown - 1; Rank >= 0; --Rank)
		{
			while (Waiting[Rank].Head != nullptr && HasTurn(static_cast<EShown>(Rank), false))
			{
				FAdmissionVisit& Next = *Waiting[Rank].Head;
				StopWaiting(Next);
				Run(Next.Check.ToSharedRef());
			}
		}
		bStartingWaiting = false;
	}

	// What the door says ------------------------------------------------------------------------

	void FAdmissionDoor::SayArrival(const FString& Remote)
	{
		int32 Held = 0;
		if (Arrivals.Say(FPlatformTime::Seconds(), Limits.LogIntervalSeconds, Held))
		{
			UE_LOG(LogNetTraffic, Log, TEXT("New connection from %s%s"), *Remote, *HeldBack(Held, TEXT("connections came")));
		}
	}

	void FAdmissionDoor::SayDeparture(const FString& Remote, const FString& Reason, bool bPlayer)
	{
		int32 Held = 0;
		if (bPlayer)
		{
			UE_LOG(LogNetTraffic, Log, TEXT("Closing the connection of %s: %s"), *Remote, *Reason);
		}
		else if (Departures.Say(FPlatformTime::Seconds(), Limits.LogIntervalSeconds, Held))
		{
			UE_LOG(LogNetTraffic, Log, TEXT("Closing the connection of %s: %s%s"), *Remote, *Reason, *HeldBack(Held, TEXT("connections went before they joined")));
		}
	}

	void FAdmissionDoor::SayTurnedAway(const FString& Remote, const FString& Why)
	{
		int32 Held = 0;
		if (TurnedAway.Say(FPlatformTime::Seconds(), Limits.LogIntervalSeconds, Held))
		{
			UE_LOG(LogNetTraffic, Warning, TEXT("Turned away a connection from %s, told the server is busy: %d places of %d held, %s%s"), *Remote, Placed, Limits.MaxPlaces,
				*Why, *HeldBack(Held, TEXT("turned away")));
		}
	}

	void FAdmissionDoor::SayCheckTurnedAway(const FString& Remote, const FString& Why)
	{
		int32 Held = 0;
		if (TurnedAway.Say(FPlatformTime::Seconds(), Limits.LogIntervalSeconds, Held))
		{
			UE_LOG(LogNetTraffic, Warning, TEXT("Turned away a connection from %s, told the server is busy: %d account checks running and %d waiting, %s%s"), *Remote,
				Running, NumWaiting, *Why, *HeldBack(Held, TEXT("turned away")));
		}
	}

	void FAdmissionDoor::SayRefusal(ELogVerbosity::Type Verbosity, const FString& Line)
	{
		int32 Held = 0;
		if (!Refusals.Say(FPlatformTime::Seconds(), Limits.LogIntervalSeconds, Held))
		{
			return;
		}
		if (Verbosity == ELogVerbosity::Warning)
		{
			UE_LOG(LogNetTraffic, Warning, TEXT("%s%s"), *Line, *HeldBack(Held, TEXT("refused at the door")));
		}
		else
		{
			UE_LOG(LogNetTraffic, Log, TEXT("%s%s"), *Line, *HeldBack(Held, TEXT("refused at the door")));
		}
	}

	void FAdmissionDoor::Tick()
	{
		const double Now = FPlatformTime::Seconds();
		const double Interval = Limits.LogIntervalSeconds;
		int32 Held = 0;
		double Seconds = 0.0;
		if (Arrivals.TakeOverdue(Now, Interval, Held, Seconds))
		{
			UE_LOG(LogNetTraffic, Log, TEXT("%d more connections came in the last %.1f seconds"), Held, Seconds);
		}
		if (Departures.TakeOverdue(Now, Interval, Held, Seconds))
		{
			UE_LOG(LogNetTraffic, Log, TEXT("%d more connections went before they joined in the last %.1f seconds"), Held, Seconds);
		}
		if (TurnedAway.TakeOverdue(Now, Interval, Held, Seconds))
		{
			UE_LOG(LogNetTraffic, Warning, TEXT("%d more connections were turned away, told the server is busy, in the last %.1f seconds"), Held, Seconds);
		}
		if (Refusals.TakeOverdue(Now, Interval, Held, Seconds))
		{
			UE_LOG(LogNetTraffic, Warning, TEXT("%d more connections were refused at the door in the last %.1f seconds"), Held, Seconds);
		}
		// A cap the settings raised gives waiting checks their turn.
		StartWaiting();
	}
}
