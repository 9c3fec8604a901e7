/*
 * Sends a script's dashboard value or file to the dashboard session and brings the outcome back to
 * the waiting script. Both kinds of report go through one routine, which first settles who must do
 * the work, then hands the session a callback. Outcomes decided here pass through Answer, which
 * shows a failure, settles what is owed to the room, and resumes the script a tick later through
 * the execution manager, matched by context ID. Showing a card is separate and gives no result.
 */
#include "LuaHelpers/VornicLuaDashboard.h"

#include "Characters/VornicLocalPlayer.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/VornicHUD.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicDashboardSession.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace
{
	void ShowYellow(const FString& Text)
	{
		if (GEngine)
		{
			// Key -1 adds a new line instead of replacing an earlier one, so several failures stay
			// visible together, each for 15 seconds.
			GEngine->AddOnScreenDebugMessage(-1, 15.0f, FColor::Yellow, Text, true, FVector2D(1.0, 1.0));
		}
	}
}

// Must run before any report: without an event manager, Answer returns before it settles or
// delivers anything.
void UVornicLuaDashboard::Initialize(AVornicEventManager* InEventManager)
{
	EventManager = InEventManager;
}

void UVornicLuaDashboard::ReportValue(AVornicController* User, const FString& MetricIdentifier, const FString& Value, int64 InContextID)
{
	Report(TEXT("Report Dashboard Value"), User, MetricIdentifier, Value, InContextID);
}

void UVornicLuaDashboard::ReportFile(AVornicController* User, const FString& MetricIdentifier, const FString& FileName, int64 InContextID)
{
	Report(TEXT("Report Dashboard File"), User, MetricIdentifier, FileName, InContextID);
}

// Label is both the prefix of the failure text and the switch between file and value, so
// ReportFile's literal and the one compared below must stay identical.
void UVornicLuaDashboard::Report(const TCHAR* Label, AVornicController* User, const FString& MetricIdentifier, const FString& Item,
	int64 ContextID)
{
	// True means the outcome goes through Answer without this call, so carrying on would report
	// twice.
	if (AnsweredElsewhere(Label, User, ContextID))
	{
		return;
	}
	const AVornicEventManager* Events = EventManager.Get();
	const UWorld* World = Events ? Events->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicDashboardSession* Session = IsValid(State) ? State->DashboardSession : nullptr;
	if (!IsValid(Session))
	{
		Answer(Label, false, TEXT("this run has no dashboard session of its own"), ContextID);
		return;
	}
	const FString LabelText = Label;
	// The session may call back after this object is gone, hence the weak pointer and the copied
	// label.
	auto Done = [WeakThis = TWeakObjectPtr<UVornicLuaDashboard>(this), LabelText, ContextID](bool bOk, const FString& Message) {
		if (UVornicLuaDashboard* This = WeakThis.Get())
		{
			This->Answer(LabelText, bOk, Message, ContextID);
		}
	};
	if (FCString::Strcmp(Label, TEXT("Report Dashboard File")) == 0)
	{
		Session->ReportFile(MetricIdentifier, Item, MoveTemp(Done));
	}
	else
	{
		Session->ReportValue(MetricIdentifier, Item, MoveTemp(Done));
	}
}

// Returns true when the caller must stop: either the user is invalid and the failure is already
// answered, or RouteUserResult took over and its callback will answer.
bool UVornicLuaDashboard::AnsweredElsewhere(const FString& Label, AVornicController* User, int64 ContextID)
{
	if (!IsValid(User))
	{
		Answer(Label, false, TEXT("no user to report for - connect the User of the event that triggered it"), ContextID);
		return true;
	}
	// A peer's user is reported by that peer's machine: this one continues with its answer.
	return User->RouteUserResult(TEXT("dash"), ContextID, [WeakThis = TWeakObjectPtr<UVornicLuaDashboard>(this), Label, ContextID](TSharedPtr<FJsonObject> Result) {
		if (UVornicLuaDashboard* This = WeakThis.Get())
		{
			// A result without an "ok" field counts as a failure, and the empty message keeps the
			// yellow text from showing here.
			This->Answer(Label, VornicCollab::JsonBool(Result, TEXT("ok"), false), FString(), ContextID);
		}
	});
}

void UVornicLuaDashboard::Answer(const FString& Label, bool bSuccess, const FString& Message, int64 ContextID)
{
	AVornicEventManager* Events = EventManager.Get();
	if (Events == nullptr)
	{
		return;
	}
	if (!bSuccess && !Message.IsEmpty() && Events->LuaManager)
	{
		ShowYellow(Label + TEXT(": ") + Message);
	}
	// The room is settled before the world check, so it gets its result even when no timer can be
	// set.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetRoomResults(this))
	{
		Session->SettleOwedResult(ContextID, [bSuccess](FJsonObject& Result) { Result.SetBoolField(TEXT("ok"), bSuccess); });
	}
	UWorld* World = Events->GetWorld();
	if (World == nullptr)
	{
		return;
	}
	// Delivered on the next tick, never inside the call that produced the answer.
	TWeakObjectPtr<UVornicLuaDashboard> WeakThis(this);
	World->GetTimerManager().SetTimerForNextTick([WeakThis, bSuccess, ContextID]() {
		if (UVornicLuaDashboard* This = WeakThis.Get())
		{
			This->Deliver(bSuccess, ContextID);
		}
	});
}

void UVornicLuaDashboard::Deliver(bool bSuccess, int64 ContextID)
{
	// Looked up again because a tick has passed since Answer, and the event manager may have gone
	// meanwhile.
	AVornicEventManager* Events = EventManager.Get();
	UVornicLuaExecutionManager* Manager = IsValid(Events) ? Events->LuaExecutionManager : nullptr;
	if (IsValid(Manager))
	{
		// These outputs become the resumed script's arguments, in this order: execution first,
		// then the success flag.
		Manager->ServerFinishedExecutionContext(bSuccess,
			{MakeShared<FExecutionData, ESPMode::ThreadSafe>(), MakeShared<FBooleanData, ESPMode::ThreadSafe>(bSuccess)}, ContextID);
	}
}

void UVornicLuaDashboard::ShowCard(const FString& CardName)
{
	const AVornicEventManager* Events = EventManager.Get();
	if (Events == nullptr)
	{
		return;
	}
	// The card opens in the notes panel of the first player's scene interface.
	const UWorld* World = Events->GetWorld();
	const APlayerController* Player = VornicLocalPlayer::GetController(World);
	const AVornicHUD* Hud = Player ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
	const UVornicSceneUIController* SceneUI = IsValid(Hud) ? Hud->SceneUIController : nullptr;
	// Any missing link in the chain above ends as a null Notes and falls through to the message.
	if (UVornicSceneUINotesController* Notes = SceneUI ? SceneUI->NotesController : nullptr)
	{
		Notes->ShowCard(CardName);
		return;
	}
	if (Events->LuaManager)
	{
		ShowYellow(FString::Printf(TEXT("Display Card: there is no notes panel in this run to open \"%s\" in"), *CardName));
	}
}
