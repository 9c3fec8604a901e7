// A server's admission: the door every connection comes through, and what it holds there until it
// goes. A connection arrives (Arrive), shows at its Hello what it has (a proof of an earlier busy
// answer, spent there), takes a place once its Hello has passed its checks, by what it showed (an
// account the game mode confirmed, a proof, or nothing), may have the account its Hello or Join
// names checked, joins, and leaves (Leave): its place, its check (cancelled) and its wait for a
// check's turn are given back there, in one place.
//
// The checks' turns (MaxChecks at once, each until it has let go of what it holds) are shared as a
// fair queue shares a link: the checks of connections that showed more than an account (a proof, or
// at a Join the account its Hello named) are served first and have turns of their own
// (MaxAccountOnlyChecks bounds the others); a check waits for a turn only while its address group
// holds fewer than MaxChecksPerGroup, and only as one of MaxWaitingChecks, where a newcomer that
// showed more takes the place of the one that showed least (of it, the one whose group holds most);
// a Join whose check may not wait is told the server is busy, with a proof, rather than held. The
// door also hands out and spends the proofs of its busy answers, and says what it refuses a line an
// interval. The transport counts the sockets.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/OnlineReplStructs.h"
#include "LinkedQueue.h"
#include "Misc/IntervalLog.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

class UGameNetConnection;

namespace UE::Net::Private
{
	class FAdmissionDoor;
	class FAdmissionVisit;
	struct FAccountCheck;

	// What a placed connection showed at its Hello, from the least to the most.
	enum class EStanding : uint8
	{
		Anonymous,
		Proven,
		Vouched,
	};

	// What a connection showed beside the account its check is of, from the least to the most; the
	// checks of those that showed more are served first.
	enum class EShown : uint8
	{
		// Nothing more: a Hello without a proof, a Join whose Hello named another account or none.
		AccountOnly,
		// At a Join, the account (and token) its Hello named.
		HellosAccount,
		// A proof of an earlier busy answer at its Hello.
		Proof,
		ProofAndHellosAccount,
	};
	constexpr int32 NumShown = 4;

	// What became of a Join's check at the door.
	enum class ECheckTurn : uint8
	{
		Running,
		Waiting,
		// It may not wait: the Join is told the server is busy.
		Busy,
	};

	// A visit's place among the guests of its standing, and among the checks waiting for their turn.
	struct FGuestLinkOf
	{
		static TQueueLink<FAdmissionVisit>& Get(FAdmissionVisit& Visit);
	};
	struct FWaitLinkOf
	{
		static TQueueLink<FAdmissionVisit>& Get(FAdmissionVisit& Visit);
	};
	using FGuestQueue = TLinkedQueue<FAdmissionVisit, FGuestLinkOf>;
	using FWaitQueue = TLinkedQueue<FAdmissionVisit, FWaitLinkOf>;

	// What the door allows, set by the drivers from their settings each tick (FGameNetDriverLimits,
	// IpNetDriver.cpp's FTcpLimits say each one).
	struct FAdmissionLimits
	{
		// Places (0: no cap), the seconds a guest's place is its own against newcomers of its
		// standing, and the seconds a proof of a round trip stays good.
		int32 MaxPlaces = 0;
		double FairJoinSeconds = 20.0;
		double ProofSeconds = 60.0;
		// Proofs told apart once spent: the last this many handed out (an older one counts for none).
		int32 MaxProofs = 65536;
		// Checks of accounts running at once (0: no cap), of them those of Hellos (0: none), and
		// those of connections that showed only the account (0: no cap of their own).
		int32 MaxChecks = 16;
		int32 MaxHelloChecks = 12;
		int32 MaxAccountOnlyChecks = 12;
		// Checks an address group may hold, running or waiting, and still wait for a turn or have
		// its Hello's account checked (0: no cap); checks waiting for their turn at once (0: no cap).
		int32 MaxChecksPerGroup = 2;
		int32 MaxWaitingChecks = 8;
		// Seconds between two lines of one kind of what the door says (0: every one).
		double LogIntervalSeconds = 1.0;
	};

	// What one connection holds at the door, from its arrival to its leaving.
	class FAdmissionVisit
	{
	public:
		FAdmissionVisit() = default;
		FAdmissionVisit(const FAdmissionVisit&) = delete;
		FAdmissionVisit& operator=(const FAdmissionVisit&) = delete;
		~FAdmissionVisit();

		UGameNetConnection* GetConnection() const { return Connection; }
		const FString& GetGroup() const { return Group; }
		bool IsAtDoor() const { return Door != nullptr; }
		// Gives back everything it holds at its door (FAdmissionDoor::Leave; nothing when at none).
		void Leave();
		bool IsPlaced() const { return bPlaced; }
		EStanding GetStanding() const { return Standing; }
		// Its Hello showed a good proof of an earlier busy answer (ShowProof).
		bool HasShownProof() const { return bProven; }

	private:
		friend class FAdmissionDoor;
		friend struct FGuestLinkOf;
		friend struct FWaitLinkOf;
		FAdmissionDoor* Door = nullptr;
		UGameNetConnection* Connection = nullptr;
		// The address group it counts against.
		FString Group;
		bool bPlaced = false;
		bool bJoined = false;
		bool bProven = false;
		EStanding Standing = EStanding::Anonymous;
		double PlacedAt = 0.0;
		// Its place among the guests of its standing, and among the checks waiting for their turn.
		TQueueLink<FAdmissionVisit> GuestLink;
		TQueueLink<FAdmissionVisit> WaitLink;
		// Its account check, running or waiting (none: null).
		TSharedPtr<FAccountCheck> Check;
	};

	class FAdmissionDoor
	{
	public:
		using FOnChecked = TFunction<void(const FUniqueNetIdRepl&)>;
		// Starts the game mode's check of an account: OnChecked runs once, and what it returns
		// cancels the check (after which OnChecked still runs once, when it has let go).
		using FStartCheck = TFunction<TFunction<void()>(FOnChecked OnChecked)>;

		FAdmissionDoor();
		~FAdmissionDoor();
		FAdmissionDoor(const FAdmissionDoor&) = delete;
		FAdmissionDoor& operator=(const FAdmissionDoor&) = delete;

		FAdmissionLimits Limits;

		// A connection comes (from its address group), and goes: everything it holds is given back.
		void Arrive(FAdmissionVisit& Visit, UGameNetConnection* Connection, const FString& Group);
		void Leave(FAdmissionVisit& Visit);
		// Its player logged in: it keeps its place for good.
		void Joined(FAdmissionVisit& Visit);

		// What a visit's Hello showed of an earlier busy answer: spent here when good (once a visit),
		// it counts for the visit's place and the turns of its checks. True when it was good.
		bool ShowProof(FAdmissionVisit& Visit, const FString& Proof);
		// A place for a visit whose Hello passed its checks, by what it showed (bVouched: its account
		// confirmed; else a good proof, ShowProof): a free place, else one a guest gives way (of the
		// guests that have not joined, those of a lower standing first, the one placed first; else
		// one of its own standing placed first, once it has held its place FairJoinSeconds; a vouched
		// one's own never). OutGivesWay: that guest, its place taken already (the caller tells it the
		// server is busy, with OutGiveWayProof, and closes it). False when none gives way: OutProof is
		// the proof the newcomer is told.
		bool TakePlace(FAdmissionVisit& Visit, bool bVouched, FAdmissionVisit*& OutGivesWay, FString& OutGiveWayProof, FString& OutProof);
		int32 GetPlaced() const { return Placed; }

		// A proof of a round trip to an address group, and whether one is this door's, made for that
		// group, still good and not shown before (it is spent then).
		FString MakeProof(const FString& Group);
		bool SpendProof(const FString& Proof, const FString& Group);

		// The check of the account a Hello names, of a visit that showed a proof or nothing more:
		// started when a turn is free for it (fewer than MaxHelloChecks of Hellos running, and the
		// turns for what it showed), no check that showed as much waits, and its group holds fewer
		// than MaxChecksPerGroup; false, and nothing started, otherwise (the Hello is taken as a
		// guest's, its account checked at its Join). OnDone runs when it answers, unless the visit
		// left or its check was ended first.
		bool CheckAtHello(FAdmissionVisit& Visit, FStartCheck Start, FOnChecked OnDone);
		// The check of the account a Join names (bHellosAccount: the one its Hello named): started
		// now when a turn is free for what the visit showed and no check that showed as much waits;
		// else it waits for its turn (served by what it showed, then in the order they came) while
		// its group holds fewer than MaxChecksPerGroup and fewer than MaxWaitingChecks wait, or in
		// the place of the waiting check that showed least (of them the one whose group holds most,
		// the last to come) when that showed less or its group holds more. OutGivesWay: that visit,
		// its check ended (the caller tells it the server is busy, with OutGiveWayProof, and closes
		// it). Busy, and nothing started, when it may not wait: OutProof is the proof it is told.
		ECheckTurn CheckAtJoin(FAdmissionVisit& Visit, bool bHellosAccount, FStartCheck Start, FOnChecked OnDone, FAdmissionVisit*& OutGivesWay,
			FString& OutGiveWayProof, FString& OutProof);
		// Whether the visit's check runs or waits for its turn, and whether it waits.
		bool IsChecking(const FAdmissionVisit& Visit) const { return Visit.Check.IsValid(); }
		bool IsWaiting(const FAdmissionVisit& Visit) const { return Visit.WaitLink.Queue != nullptr; }
		// Ends the visit's check unanswered (cancelled; it counts until it has let go).
		void EndCheck(FAdmissionVisit& Visit);
		// Checks running, those that were cancelled and have not let go yet among them; checks waiting.
		int32 GetChecksRunning() const { return Running; }
		int32 GetChecksWaiting() const { return NumWaiting; }

		// What the door says of connections, each kind a line an interval with the count of those
		// held back: one that came; one that went (a player's always said); one turned away as busy
		// (Why: for what); a Hello or a Join refused (Line: why).
		void SayArrival(const FString& Remote);
		void SayDeparture(const FString& Remote, const FString& Reason, bool bPlayer);
		void SayTurnedAway(const FString& Remote, const FString& Why);
		// One whose account's check may not wait for a turn, told the server is busy (Why: for what).
		void SayCheckTurnedAway(const FString& Remote, const FString& Why);
		void SayRefusal(ELogVerbosity::Type Verbosity, const FString& Line);
		// Says the counts held back once their interval is over.
		void Tick();

	private:
		friend struct FAccountCheck;
		bool MakePlaceRoom(EStanding Standing, FAdmissionVisit*& OutGivesWay);
		// Takes the place of a visit, keeping its visit (its guest list left).
		void Unplace(FAdmissionVisit& Visit);
		TSharedRef<FAccountCheck> NewCheck(FAdmissionVisit& Visit, EShown Shown, bool bHello, FStartCheck Start, FOnChecked OnDone);
		void Run(const TSharedRef<FAccountCheck>& Check);
		void Answered(FAccountCheck& Check, const FUniqueNetIdRepl& UniqueId);
		void StartWaiting();
		// Whether a check of what Shown says (of a Hello when bHello) has a turn free now.
		bool HasTurn(EShown Shown, bool bHello) const;
		// Whether a check that showed at least Shown waits for its turn.
		bool IsWaitingFrom(EShown Shown) const;
		// Whether the group holds its share of checks, MaxChecksPerGroup (connections of no group never do).
		bool IsGroupFull(const FString& Group) const;
		// The waiting check that gives way to a newcomer, if any: of those that showed least, the
		// one whose group holds most, the last to come.
		FAdmissionVisit* WaitingToGiveWay() const;
		void Hold(const FString& Group);
		void Release(const FString& Group);
		void StopWaiting(FAdmissionVisit& Visit);
		void ResizeProofs();

		int32 Placed = 0;
		FGuestQueue Guests[2];
		// The checks waiting for their turn, by what their visits showed, each in the order they came.
		FWaitQueue Waiting[NumShown];
		int32 NumWaiting = 0;
		int32 Running = 0;
		int32 RunningHello = 0;
		int32 RunningAccountOnly = 0;
		// Checks running or waiting by address group (groups holding none are not kept).
		TMap<FString, int32> HeldByGroup;
		bool bStartingWaiting = false;
		// What the checks' answers find the door by (null once it went).
		struct FCell
		{
			FAdmissionDoor* Door = nullptr;
		};
		TSharedRef<FCell> Self = MakeShared<FCell>();

		// The key of the proofs, drawn from the system's random source; the serial of the next proof,
		// the oldest one still told apart, and which of the last MaxProofs were spent (a bit each).
		uint8 ProofKey[32] = {};
		uint64 NextProof = 1;
		uint64 ProofFloor = 1;
		TArray<uint64> SpentBits;
		int32 SpentBitsFor = 0;

		FIntervalLog Arrivals;
		FIntervalLog Departures;
		FIntervalLog TurnedAway;
		FIntervalLog Refusals;
	};
}
