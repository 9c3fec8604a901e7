// The lobby's language state (the host offers the model's languages and picks one of each kind;
// guests mirror it) and the voice-command model a session's voice language needs.
#include "Async/Async.h"
#include "Misc/ConfinedPath.h"

#include <atomic>
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "System/VornicGameInstance.h"
#include "VavuveRoVedeSubsystem.h"

namespace
{
	// Keeps the order of the list, which matters because FinishLanguages takes the first entry as
	// the default pick. An empty list gives an empty array, not null.
	TArray<TSharedPtr<FJsonValue>> LanguageList(const TArray<FVornicCollabLanguage>& Languages)
	{
		TArray<TSharedPtr<FJsonValue>> List;
		for (const FVornicCollabLanguage& Language : Languages)
		{
			const TSharedRef<FJsonObject> Entry = MakeShared<FJsonObject>();
			Entry->SetStringField(TEXT("tag"), Language.Tag);
			Entry->SetStringField(TEXT("name"), Language.Name);
			List.Add(MakeShared<FJsonValueObject>(Entry));
		}
		return List;
	}

}

// Tries the cheapest source first: no model gives an empty state, a saved package is read from
// disk, and otherwise a download link is requested and the package is read remotely. The last two
// end in FinishLanguages, the remote one later and through callbacks.
void UVornicCollabManager::LoadLanguages()
{
	if (!bIsHost)
	{
		return;
	}
	// Clears the previous model's offer and picks before any of the exits below, so that none of
	// them can send old languages along with the new model.
	ResetLanguages();
	const FString ContentGuid = Model.Guid;
	const FString VersionGuid = Model.VersionGuid;
	if (ContentGuid.IsEmpty())
	{
		// The empty state is sent too, so that guests drop an offer they may still hold from an
		// earlier model.
		ShareLanguages();
		return;
	}
	bool bSaved = false;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		if (!VersionGuid.IsEmpty())
		{
			const TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
			bSaved = Database->GetVersion(VersionGuid, Version) && Version->bIsSaved;
		}
		else
		{
			TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
			// Status is a bit mask, so the saved bit is tested on its own and other bits may be
			// set beside it.
			bSaved = Database->GetVRPackage(ContentGuid, Record, EModelCategory::eNONE, FString()) && (Record->Status & int32(EModelStatus::eSAVED)) != 0;
		}
	}
	FVornicPackageLanguages Local;
	// The package is read from disk only if the database calls it saved. If that read fails,
	// control falls through to the remote path instead of ending with no languages.
	if (bSaved && VornicPackageLanguages::ReadLocal(VersionGuid.IsEmpty() ? ContentGuid : VersionGuid, Local))
	{
		FinishLanguages(ContentGuid, true, Local);
		return;
	}
	// Sent with an empty offer, this flag lets guests tell languages still being read from a model
	// that has none. FinishLanguages clears it again.
	bLanguagesLoading = true;
	ShareLanguages();
	OnLobbyChanged.Broadcast();
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	if (!VersionGuid.IsEmpty())
	{
		Body->SetBoolField(TEXT("version"), true);
		Body->SetStringField(TEXT("version_guid"), VersionGuid);
	}
	Body->SetStringField(TEXT("content_guid"), ContentGuid);
	Body->SetNumberField(TEXT("shared"), 1);
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	// The callback carries the GUID asked for, because the host may have changed the model by the
	// time the answer comes. FinishLanguages compares the two.
	Rest(TEXT("POST"), TEXT("/content/url/download"), Body, [Weak, ContentGuid](TSharedPtr<FJsonObject> Answer) {
		FString Url = VornicCollab::JsonString(Answer, TEXT("url"), FString());
		// The link is accepted under either of two field names, with "url" taking precedence.
		if (Url.IsEmpty())
		{
			Url = VornicCollab::JsonString(Answer, TEXT("download_url"), FString());
		}
		if (Url.IsEmpty())
		{
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				// Without a link the load still has to be finished, or bLanguagesLoading would
				// stay true here and on the guests.
				Manager->FinishLanguages(ContentGuid, false, FVornicPackageLanguages());
			}
			return;
		}
		VornicPackageLanguages::ReadRemote(Url, [Weak, ContentGuid](bool bOk, const FVornicPackageLanguages& Languages) {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				Manager->FinishLanguages(ContentGuid, bOk, Languages);
			}
		});
	});
}

void UVornicCollabManager::FinishLanguages(const FString& ModelGuid, bool bOk, const FVornicPackageLanguages& Languages)
{
	// Drops a late result. If model A was asked for and the host has since moved to B, A's answer
	// fails this comparison and touches neither B's languages nor its loading flag.
	if (!bIsHost || !ModelGuid.Equals(Model.Guid, ESearchCase::IgnoreCase))
	{
		return;
	}
	// A failed read is treated as a package without languages, so the lobby gets an empty offer
	// and goes on.
	PackageLanguages = bOk ? Languages : FVornicPackageLanguages();
	bLanguagesLoading = false;
	if (PackageLanguages.Written.Num() > 0)
	{
		// The first listed language becomes the pick. With an empty list the pick stays as
		// ResetLanguages left it, which is empty.
		WrittenLanguage = PackageLanguages.Written[0].Tag;
	}
	if (PackageLanguages.Voice.Num() > 0)
	{
		VoiceLanguage = PackageLanguages.Voice[0].Tag;
	}
	ShareLanguages();
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::SetLanguage(bool bVoice, const FString& Tag)
{
	if (!IsInLobby() || !bIsHost)
	{
		return;
	}
	const TArray<FVornicCollabLanguage>& Offered = bVoice ? PackageLanguages.Voice : PackageLanguages.Written;
	// Only an offered tag can be picked, so an empty offer refuses every tag. The comparison
	// ignores case, but the tag is stored in the caller's spelling.
	if (!Offered.ContainsByPredicate([&Tag](const FVornicCollabLanguage& Language) { return Language.Tag.Equals(Tag, ESearchCase::IgnoreCase); }))
	{
		return;
	}
	(bVoice ? VoiceLanguage : WrittenLanguage) = Tag;
	ShareLanguages();
	OnLobbyChanged.Broadcast();
}

// Changes local state only. Guests learn of it when the caller goes on to ShareLanguages.
void UVornicCollabManager::ResetLanguages()
{
	PackageLanguages = FVornicPackageLanguages();
	WrittenLanguage.Empty();
	VoiceLanguage.Empty();
	bLanguagesLoading = false;
}

// Does nothing on a guest, which lets the relay's welcome and join handlers call it without
// checking the role first. The whole state goes out each time, so a newcomer needs no earlier
// message.
void UVornicCollabManager::ShareLanguages()
{
	if (bIsHost)
	{
		SendLobbyEv(TEXT("collab:lang"), LanguageStateJson());
	}
}

// The same object serves as the "collab:lang" event and as the "lang" part of the lobby sync, and
// ApplyLanguageState reads both. SendLobbyEv adds "t" and "kind" to it, so no field of the state
// may use those names.
TSharedRef<FJsonObject> UVornicCollabManager::LanguageStateJson() const
{
	const TSharedRef<FJsonObject> State = MakeShared<FJsonObject>();
	// The offer is null only when both lists are empty. With two written languages and no voice
	// language, both arrays are sent and "voice" is empty.
	if (PackageLanguages.Written.IsEmpty() && PackageLanguages.Voice.IsEmpty())
	{
		State->SetField(TEXT("offer"), MakeShared<FJsonValueNull>());
	}
	else
	{
		const TSharedRef<FJsonObject> Offer = MakeShared<FJsonObject>();
		Offer->SetArrayField(TEXT("written"), LanguageList(PackageLanguages.Written));
		Offer->SetArrayField(TEXT("voice"), LanguageList(PackageLanguages.Voice));
		State->SetObjectField(TEXT("offer"), Offer);
	}
	State->SetStringField(TEXT("written"), WrittenLanguage);
	State->SetStringField(TEXT("voice"), VoiceLanguage);
	State->SetBoolField(TEXT("loading"), bLanguagesLoading);
	return State;
}

// Replaces the guest's language state as a whole: a field missing from the message falls back to
// empty or false rather than keeping its old value.
void UVornicCollabManager::ApplyLanguageState(const TSharedPtr<FJsonObject>& State)
{
	if (!State.IsValid())
	{
		return;
	}
	PackageLanguages = FVornicPackageLanguages();
	const TSharedPtr<FJsonValue> Offer = State->TryGetField(TEXT("offer"));
	// A null offer, a missing one and one of another type all leave the lists empty.
	if (Offer.IsValid() && Offer->Type == EJson::Object)
	{
		PackageLanguages.Written = VornicPackageLanguages::ReadList(Offer->AsObject(), TEXT("written"), false, 256);
		PackageLanguages.Voice = VornicPackageLanguages::ReadList(Offer->AsObject(), TEXT("voice"), false, 256);
	}
	WrittenLanguage = VornicCollab::JsonString(State, TEXT("written"), FString());
	VoiceLanguage = VornicCollab::JsonString(State, TEXT("voice"), FString());
	bLanguagesLoading = VornicCollab::JsonBool(State, TEXT("loading"), false);
}

// ---- Voice-command model

bool UVornicCollabManager::IsVoiceModelPresent(const FString& Code)
{
	// A language code names a folder: only a plain name does.
	if (!FConfinedPath::IsPlainName(Code))
	{
		return false;
	}
	FVornicPathsManager* Paths = FVornicPathsManager::Get();
	// Without a paths manager the model counts as absent.
	return Paths && FPaths::DirectoryExists(Paths->GetDataDirectory() / TEXT("VavuveRoVede") / TEXT("vosk") / TEXT("models") / Code);
}

// Done must be callable, as it is invoked unchecked. It runs at once, on the calling thread, when
// there is nothing to fetch, and otherwise later on the game thread.
void UVornicCollabManager::EnsureVoiceModel(const FString& Code, TFunction<void(bool)> Done)
{
	if (Code.IsEmpty() || IsVoiceModelPresent(Code))
	{
		Done(true);
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("Downloading"), true) : FGuid();
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	// Shared by reference count because the lambda may be copied, and atomic because progress may
	// be reported off the game thread. It starts at -1 so that a first report of 0 still counts:
	// reports of 0, 0, 1 update the widget twice.
	const TSharedRef<std::atomic<int32>> Last = MakeShared<std::atomic<int32>>(-1);
	// Widgets and other UObjects are touched on the game thread only. Work already there runs
	// immediately, the rest is queued.
	const auto OnGameThread = [](TFunction<void()> Work) {
		if (IsInGameThread())
		{
			Work();
		}
		else
		{
			AsyncTask(ENamedThreads::GameThread, MoveTemp(Work));
		}
	};
	const TSharedPtr<FProcessVoiceModelCommand> Command = MakeShared<FProcessVoiceModelCommand>();
	Command->LanguageCode = Code;
	Command->OnProgress.BindLambda([Weak, Overlay, Last, OnGameThread](int32 Percent) {
		if (Last->exchange(Percent) == Percent)
		{
			return;
		}
		OnGameThread([Weak, Overlay, Percent] {
			// Looked up when the work runs, since the manager or the overlay may be gone by then.
			UVornicCollabManager* Manager = Weak.Get();
			UVornicUIManager* Shown = Manager ? Manager->GetUIManager() : nullptr;
			if (UVornicNewPortalDesktopLoadingOverlay* Widget = Shown ? Shown->GetLoadingWidget(Overlay) : nullptr)
			{
				Widget->SetProgress(Percent);
			}
		});
	});
	Command->OnSuccess.BindLambda([Weak, Overlay, Code, Done, OnGameThread](const FString&) {
		OnGameThread([Weak, Overlay, Code, Done] {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(Manager->GetGameInstance());
				if (UVavuveRoVedeSubsystem* Speech = GameInstance ? GameInstance->GetSpeechSubsystem() : nullptr)
				{
					// The locale is registered before Done runs, so that the caller can go on to
					// use the new language.
					Speech->AddAvailableLocales(FName(*Code));
				}
				if (UVornicUIManager* Shown = Manager->GetUIManager())
				{
					Shown->HideLoading(Overlay);
				}
			}
			// Stands outside the manager check: the caller gets its answer even if the manager no
			// longer exists.
			Done(true);
		});
	});
	Command->OnError.BindLambda([Weak, Overlay, Done, OnGameThread](const FString&) {
		OnGameThread([Weak, Overlay, Done] {
			UVornicCollabManager* Manager = Weak.Get();
			if (UVornicUIManager* Shown = Manager ? Manager->GetUIManager() : nullptr)
			{
				Shown->HideLoading(Overlay);
			}
			Done(false);
		});
	});
	// Handed over only once all three delegates are bound, so no report can arrive before its
	// handler.
	FVornicVRPackageManager::Get().DownloadVoiceCommandModel(Command);
}
