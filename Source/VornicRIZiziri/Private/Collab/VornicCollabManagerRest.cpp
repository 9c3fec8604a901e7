// Lobby service calls: one wrapper around the REST client, the error code of an answer, and the
// user's message for a lobby error code.
#include "Async/Async.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicUIManager.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"

namespace
{
	// One row of the table below: up to three codes that share one message, and the key of that
	// message.
	struct FLobbyErrorText
	{
		// Unused places hold nullptr and are skipped by ShowLobbyError. A code listed in two rows
		// would take the text of the earlier row.
		const TCHAR* Codes[3];
		const TCHAR* Text;
	};

	// Tried in order; the first code that matches gives the text.
	const FLobbyErrorText LobbyErrorTexts[] = {
		{{TEXT("E_004006"), TEXT("E_004005"), nullptr}, TEXT("CollabInvalidVersionError")},
		{{TEXT("E_004008"), nullptr, nullptr}, TEXT("CollabTimeError")},
		{{TEXT("E_004007"), nullptr, nullptr}, TEXT("CollabCapabilityError")},
		{{TEXT("E_004015"), nullptr, nullptr}, TEXT("CollabNotPrimaryUserError")},
		{{TEXT("E_004042"), TEXT("E_004011"), nullptr}, TEXT("CollabLobbyFullError")},
		{{TEXT("E_004043"), TEXT("E_004001"), TEXT("E_004041")}, TEXT("CollabSessionEndedError")},
	};
}

// Builds the request and hands it to the REST client. The answer object reaches OnDone untouched,
// so the caller has to judge success itself. OnDone runs on the game thread, and not at all once
// the manager is gone.
void UVornicCollabManager::Rest(const FString& Verb, const FString& Path, const TSharedPtr<FJsonObject>& Body, TFunction<void(TSharedPtr<FJsonObject>)> OnDone,
	bool bNetworkVersion, bool bNoAuthorization)
{
	// A verb other than GET or DELETE goes out as POST, so "PUT" would be sent as POST too.
	const RequestVerb Mapped = Verb.Equals(TEXT("GET"), ESearchCase::IgnoreCase) ? RequestVerb::GET
		: Verb.Equals(TEXT("DELETE"), ESearchCase::IgnoreCase)					  ? RequestVerb::DELETE
																				  : RequestVerb::POST;
	TMap<FString, FString> Headers;
	if (bNetworkVersion)
	{
		Headers.Add(TEXT("Network-Version"), FString::FromInt(int32(VornicNetworkVersion)));
	}
	const FString Url = FVornicRestAPI::Get().GetHostURL() + Path;
	TSharedPtr<FJsonObject> Sent;
	if (Mapped != RequestVerb::GET)
	{
		// POST and DELETE carry an empty object when the caller passes no body; for GET, Sent
		// stays null and Body is ignored.
		Sent = Body.IsValid() ? Body : MakeShared<FJsonObject>();
	}
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	const auto Handler = [Weak, OnDone = MoveTemp(OnDone)](TSharedPtr<FJsonObject> Answer) {
		// The answer may arrive on another thread. Step is then queued to the game thread and
		// tests Weak when it runs, not when it is queued.
		const auto Step = [Weak, OnDone, Answer] {
			if (Weak.IsValid() && OnDone)
			{
				OnDone(Answer);
			}
		};
		if (IsInGameThread())
		{
			Step();
		}
		else
		{
			AsyncTask(ENamedThreads::GameThread, Step);
		}
	};
	FVornicRestAPI::Get().RequestRestAPI(Url, FVornicRestResponseDelegate::CreateLambda(Handler), Mapped, Sent, Headers, bNoAuthorization);
}

// When no status_code can be read the result is E_000001, so callers can compare it without
// testing for an empty string.
FString UVornicCollabManager::RestCode(const TSharedPtr<FJsonObject>& Answer)
{
	const FString Code = VornicCollab::JsonString(Answer, TEXT("status_code"), FString());
	return Code.IsEmpty() ? FString(TEXT("E_000001")) : Code;
}

void UVornicCollabManager::ShowLobbyError(const FString& Code, bool bCreating, TFunction<void()> OnForceLeft)
{
	UVornicUIManager* UI = GetUIManager();
	if (!UI)
	{
		return;
	}
	// Without an OnForceLeft there is nothing to go on with after leaving. E_004009 then falls
	// through to the table, matches no row and gets the general text.
	if (Code.Equals(TEXT("E_004009"), ESearchCase::IgnoreCase) && OnForceLeft)
	{
		TWeakObjectPtr<UVornicCollabManager> Weak(this);
		ShowCollabMessage(TEXT("Failed"), TEXT("CollabAlreadyInPartyError"), TEXT("ForceLeave"), TEXT("Cancel"), [Weak, OnForceLeft] {
			UVornicCollabManager* Manager = Weak.Get();
			if (!Manager)
			{
				return;
			}
			UVornicUIManager* Overlays = Manager->GetUIManager();
			const FGuid Overlay = Overlays ? Overlays->ShowLoading(TEXT("LeavingLobby"), false) : FGuid();
			Manager->Rest(TEXT("DELETE"), TEXT("/lobby/web/force/leave"), MakeShared<FJsonObject>(), [Weak, Overlay, OnForceLeft](TSharedPtr<FJsonObject>) {
				UVornicCollabManager* Again = Weak.Get();
				if (!Again)
				{
					return;
				}
				if (UVornicUIManager* Hide = Again->GetUIManager())
				{
					Hide->HideLoading(Overlay);
				}
				// The answer of the leave request is not looked at: OnForceLeft runs for a refusal
				// as well.
				OnForceLeft();
			});
		});
		return;
	}
	FString Text = bCreating ? TEXT("LobbyCreationFailed") : TEXT("CollabFailedToJoinError");
	for (const FLobbyErrorText& Entry : LobbyErrorTexts)
	{
		bool bHit = false;
		for (const TCHAR* Candidate : Entry.Codes)
		{
			bHit |= Candidate && Code.Equals(Candidate, ESearchCase::IgnoreCase);
		}
		if (bHit)
		{
			Text = Entry.Text;
			break;
		}
	}
	ShowCollabMessage(TEXT("Failed"), Text);
}
