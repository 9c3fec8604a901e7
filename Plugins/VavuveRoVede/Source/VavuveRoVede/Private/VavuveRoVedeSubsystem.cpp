/*
 * Keeps the table of speech locales, finds which have a model folder on disk, and switches between
 * them. Locales holds the entries and ReadyLocaleIndices the usable ones; other code refers to
 * entries by index, so their order must not change. A switch goes through ChooseLocale, falls back
 * to AdoptModel for a folder that appeared later, and then broadcasts the changing notice followed
 * by the outcome. The latent action at the end drives the same switch for scripts and polls it on
 * each update.
 */
#include "VavuveRoVedeSubsystem.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/ConfinedPath.h"
#include "Misc/Paths.h"
#include "VavuveRoVedeModule.h"
#include "VavuveRoVedeSession.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogVavuveRoVede, Log, All);

const TCHAR* const UVavuveRoVedeSubsystem::LocaleNotReadyReason = TEXT("Locale not ready on this platform. Unknown reason.");

namespace
{
	namespace fs = std::filesystem;

	const FName DefaultRecognizer(TEXT("vosk"));

	fs::path StdPath(const FString& Path) { return fs::path(std::string(TCHAR_TO_UTF8(*Path))); }

	bool IsDirectory(const FString& Path)
	{
		// With an error code the call reports a missing or unreadable path as false instead of
		// throwing.
		std::error_code Error;
		return fs::is_directory(StdPath(Path), Error);
	}

	// The name of the folder in Directory that equals Name without regard to case (the first in
	// name order), or empty.
	FString FindFolderIgnoringCase(const FString& Directory, const FString& Name)
	{
		std::error_code Error;
		std::vector<FString> Matches;
		// A directory that can't be opened sets Error at once, so the loop is skipped and the
		// result is empty.
		for (fs::directory_iterator It(StdPath(Directory), Error), End; !Error && It != End; It.increment(Error))
		{
			std::error_code TypeError;
			if (!It->is_directory(TypeError))
			{
				continue;
			}
			const FString Entry(UTF8_TO_TCHAR(It->path().filename().string().c_str()));
			if (FConfinedPath::IsPlainName(Entry) && Entry.Len() == Name.Len() && Entry.Equals(Name, ESearchCase::IgnoreCase))
			{
				Matches.push_back(Entry);
			}
		}
		if (Matches.empty())
		{
			return FString();
		}
		// Directory order is unspecified, so sorting makes the choice repeatable: of "en-US" and
		// "EN-us" the second wins, as capitals sort first.
		std::sort(Matches.begin(), Matches.end(), [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::CaseSensitive) < 0; });
		return Matches.front();
	}
}

void UVavuveRoVedeSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	FVavuveRoVedeModule& Speech = FVavuveRoVedeModule::Get();
	for (int32 Index = 0; Index < Locales.Num(); ++Index)
	{
		Locales[Index].ModelFolderPath.Empty();
		Locales[Index].ModelReady = false;
		// A locale is usable only where a module registers its recogniser.
		if (Speech.GetRecognizer(Locales[Index].Recognizer))
		{
			CheckModel(Index);
		}
	}
	// This must follow the model checks, because SetLocale picks from the indices they made ready.
	if (!DefaultLocale.IsNone())
	{
		SetLocale(DefaultLocale, false, NAME_None);
	}
}

void UVavuveRoVedeSubsystem::Deinitialize()
{
	Super::Deinitialize();
}

FString UVavuveRoVedeSubsystem::GetDefaultModelsDirectory()
{
	return FPaths::Combine(FVornicPathsManager::Get()->GetDataDirectory(), TEXT("VavuveRoVede"), DefaultRecognizer.ToString(), TEXT("models"));
}

bool UVavuveRoVedeSubsystem::GetLocaleModelPath(const FSTULocale& Locale, FString& OutPath)
{
	const FString Recognizer = Locale.Recognizer.ToString();
	// OutPath is filled even when the method returns false, so callers may use it only after true.
	OutPath = FPaths::Combine(FVornicPathsManager::Get()->GetDataDirectory(), TEXT("VavuveRoVede"), Recognizer, TEXT("models"), Locale.ModelFolderName);
	// Both names become path components, so they must pass the plain name check before the disk is
	// asked.
	if (!FConfinedPath::IsPlainName(Recognizer) || !FConfinedPath::IsPlainName(Locale.ModelFolderName))
	{
		return false;
	}
	return IsDirectory(OutPath);
}

bool UVavuveRoVedeSubsystem::CheckModel(int32 Index)
{
	FSTULocale& Entry = Locales[Index];
	// An entry once ready is not checked on disk again until Initialize clears its flag.
	if (Entry.ModelReady)
	{
		return true;
	}
	FString Path;
	if (!GetLocaleModelPath(Entry, Path))
	{
		return false;
	}
	Entry.ModelFolderPath = Path;
	Entry.ModelReady = true;
	ReadyLocaleIndices.AddUnique(Index);
	return true;
}

// The web service offers a model for any language tag and unpacks it into models/<tag> of the
// default recogniser, while the configured table lists no locale (which ones ship is this program's
// choice, and none is made). The party manager selects a downloaded model by SetLocale alone, so a
// locale with no ready entry is taken in from that folder there: without it no downloaded model
// could ever be chosen. AddAvailableLocales makes only configured entries available.
void UVavuveRoVedeSubsystem::AdoptModel(FName Locale)
{
	if (Locale.IsNone())
	{
		return;
	}
	// A locale already in the table is only rechecked, so adoption never adds a second entry for
	// it.
	for (int32 Index = 0; Index < Locales.Num(); ++Index)
	{
		if (Locales[Index].Locale == Locale)
		{
			CheckModel(Index);
			return;
		}
	}
	const FString Folder = FindFolderIgnoringCase(GetDefaultModelsDirectory(), Locale.ToString());
	if (Folder.IsEmpty())
	{
		return;
	}
	FSTULocale Entry;
	Entry.Recognizer = DefaultRecognizer;
	Entry.Locale = Locale;
	// The spelling found on disk is kept, because the path built from it must also match where
	// file names are case-sensitive.
	Entry.ModelFolderName = Folder;
	CheckModel(Locales.Add(Entry));
}

void UVavuveRoVedeSubsystem::AddAvailableLocales(FName Locale)
{
	for (int32 Index = 0; Index < Locales.Num(); ++Index)
	{
		if (Locales[Index].Locale == Locale)
		{
			// Each call for a present folder lists the entry once more, as a new model arrival.
			FString Path;
			if (GetLocaleModelPath(Locales[Index], Path))
			{
				ReadyLocaleIndices.Add(Index);
				Locales[Index].ModelFolderPath = Path;
				Locales[Index].ModelReady = true;
			}
			return;
		}
	}
}

// Returns the first ready entry of the locale that uses the requested recogniser, or else the one
// with the highest priority, so the recogniser is a preference and not a condition. Ties keep the
// earlier entry: priorities 1, 3, 3 give the second. Starting from -1 means a negative priority is
// never chosen this way. The result is -1 when nothing fits.
int32 UVavuveRoVedeSubsystem::ChooseLocale(FName Locale, FName Recognizer) const
{
	int32 BestPriority = -1;
	int32 Chosen = -1;
	for (const int32 Index : ReadyLocaleIndices)
	{
		if (!Locales.IsValidIndex(Index) || Locales[Index].Locale != Locale)
		{
			continue;
		}
		const FSTULocale& Entry = Locales[Index];
		if (!Recognizer.IsNone() && Entry.Recognizer == Recognizer)
		{
			return Index;
		}
		if (Entry.LocalePriority > BestPriority)
		{
			BestPriority = Entry.LocalePriority;
			Chosen = Index;
		}
	}
	return Chosen;
}

bool UVavuveRoVedeSubsystem::SetLocale(FName Locale, bool /*blockOnLoad*/, FName RequestedRecognizer)
{
	int32 Chosen = ChooseLocale(Locale, RequestedRecognizer);
	if (Chosen == -1)
	{
		// A model may have been downloaded since the locales were checked.
		AdoptModel(Locale);
		Chosen = ChooseLocale(Locale, RequestedRecognizer);
	}
	if (Chosen == -1)
	{
		// No switch begins, so no listener hears of it.
		UE_LOG(LogVavuveRoVede, Warning, TEXT("No recognition model for locale %s on this device"), *Locale.ToString());
		return false;
	}
	if (Chosen == CurrentLocaleIndex)
	{
		return true;
	}
	// A listener of the changing notice may call back into SetLocale. Its request is stored, a
	// later one replacing it, and true then means accepted, not yet switched.
	if (bChangingLocale)
	{
		PendingLocale = Locale;
		PendingRecognizer = RequestedRecognizer;
		return true;
	}

	// The index moves before the broadcast, so listeners that ask for the current locale already
	// get the new one.
	CurrentLocaleIndex = Chosen;
	bChangingLocale = true;
	++LocaleChangeCount;
	{
		// This is a copy because a listener's nested SetLocale can adopt a model, and growing
		// Locales would leave a reference dangling.
		const FSTULocale Entry = Locales[Chosen];
		OnVavuveRoVedeLocaleChanging.Broadcast(Entry.Locale, Entry.Recognizer, Entry.ModelFolderPath);
	}
	bChangingLocale = false;
	if (!PendingLocale.IsNone())
	{
		// The stored request is taken out before the nested call, and bChangingLocale is already
		// false, so that call performs the switch instead of storing it again.
		const FName NextLocale = PendingLocale;
		const FName NextRecognizer = PendingRecognizer;
		PendingLocale = NAME_None;
		PendingRecognizer = NAME_None;
		SetLocale(NextLocale, false, NextRecognizer);
	}

	// The index is read afresh, since the nested switch may have moved it past Chosen.
	const FSTULocale Current = Locales[CurrentLocaleIndex];
	if (Current.ModelReady)
	{
		OnVavuveRoVedeLocaleChanged.Broadcast(Current.Locale, Current.Recognizer, Current.ModelFolderPath);
		return true;
	}
	OnVavuveRoVedeLocaleChangeFailed.Broadcast(Current.Locale, Current.Recognizer, FString(LocaleNotReadyReason));
	return false;
}

bool UVavuveRoVedeSubsystem::GetCurrentLocale(FSTULocale& currentLocale) const
{
	if (!Locales.IsValidIndex(CurrentLocaleIndex))
	{
		return false;
	}
	currentLocale = Locales[CurrentLocaleIndex];
	return true;
}

void UVavuveRoVedeSubsystem::GetAvailableLocales(TArray<FSTULocale>& availableLocales) const
{
	availableLocales.Empty();
	// An index that AddAvailableLocales listed repeatedly gives its entry as many times here.
	for (const int32 Index : ReadyLocaleIndices)
	{
		if (Locales.IsValidIndex(Index))
		{
			availableLocales.Add(Locales[Index]);
		}
	}
}

// A named locale needs a ready entry; with none, the current locale is used and Recognizer is
// ignored. The result is null when no entry or no registered recogniser is found, so callers must
// check it.
TUniquePtr<FVavuveRoVedeSession> UVavuveRoVedeSubsystem::CreateSpeechRecognitionSession(FName Locale, FName Recognizer) const
{
	int32 Index = -1;
	if (!Locale.IsNone())
	{
		Index = ChooseLocale(Locale, Recognizer);
		if (!Locales.IsValidIndex(Index) || !Locales[Index].ModelReady)
		{
			return nullptr;
		}
	}
	else
	{
		Index = CurrentLocaleIndex;
	}
	if (!Locales.IsValidIndex(Index))
	{
		return nullptr;
	}
	const FSTULocale& Entry = Locales[Index];
	const TSharedPtr<IVavuveRoVedeRecognizerInterface, ESPMode::ThreadSafe> Found = FVavuveRoVedeModule::Get().GetRecognizer(Entry.Recognizer);
	return Found ? Found->CreateSession(Entry.Locale, Entry.ModelFolderPath) : nullptr;
}

namespace
{
	// The latent locale switch of one caller: its request, a request made while it waits, and the
	// switch it waits on.
	class FSetLocaleAction : public FPendingLatentAction
	{
	public:
		struct FRequest
		{
			FName Locale;
			bool bBlockOnLoad = false;
			FName Recognizer;
		};

		FSetLocaleAction(const FRequest& InRequest, EStUSetLocaleExecs& InOutExecs, const FLatentActionInfo& Info, UWorld* InWorld)
			: Request(InRequest), OutExecs(&InOutExecs), ExecutionFunction(Info.ExecutionFunction), OutputLink(Info.Linkage),
			  CallbackTarget(Info.CallbackTarget.Get()), World(InWorld)
		{
		}

		void NewRequest(const FRequest& InRequest)
		{
			// State 0 has yet to ask for the switch, so its request can simply be replaced. State
			// 1 is waiting on a switch, so the newer request is kept until that one ends.
			if (State == 1)
			{
				Pending = InRequest;
				bHasPending = true;
			}
			else if (State == 0)
			{
				Request = InRequest;
			}
		}

		void UpdateOperation(FLatentResponse& Response) override
		{
			UWorld* Current = World.Get();
			UGameInstance* GameInstance = Current ? Current->GetGameInstance() : nullptr;
			UVavuveRoVedeSubsystem* Speech = GameInstance ? GameInstance->GetSubsystem<UVavuveRoVedeSubsystem>() : nullptr;
			if (!Speech)
			{
				return;
			}
			if (State == 0)
			{
				// Asking during another caller's switch would only store the request, so the
				// action waits for it to end.
				if (Speech->IsChangingLocale())
				{
					return;
				}
				if (!Speech->SetLocale(Request.Locale, Request.bBlockOnLoad, Request.Recognizer))
				{
					Finish(EStUSetLocaleExecs::Failure);
				}
				else if (Speech->IsChangingLocale())
				{
					WaitedCount = Speech->LocaleChangeCount;
					State = 1;
					return;
				}
				else
				{
					Finish(EStUSetLocaleExecs::Success);
				}
			}
			else if (State == 1)
			{
				// A grown count means a newer switch has begun, so the awaited one is over even if
				// the subsystem is busy again.
				if (Speech->LocaleChangeCount <= WaitedCount && Speech->IsChangingLocale())
				{
					return;
				}
				Finish(EStUSetLocaleExecs::Success);
			}
			// This is a separate test, not an else, so an action that has just finished completes
			// in the same update.
			if (State == 2)
			{
				// A newer request restarts the action without firing the output, so the script
				// hears only the last result.
				if (bHasPending)
				{
					Request = Pending;
					bHasPending = false;
					State = 0;
					return;
				}
				*OutExecs = Result;
				Response.FinishAndTriggerIf(true, ExecutionFunction, OutputLink, CallbackTarget);
			}
		}

		int32 State = 0;

	private:
		void Finish(EStUSetLocaleExecs InResult)
		{
			Result = InResult;
			State = 2;
		}

		FRequest Request;
		FRequest Pending;
		bool bHasPending = false;
		EStUSetLocaleExecs* OutExecs;
		EStUSetLocaleExecs Result = EStUSetLocaleExecs::Failure;
		int32 WaitedCount = -1;
		FName ExecutionFunction;
		int32 OutputLink;
		FWeakObjectPtr CallbackTarget;
		TWeakObjectPtr<UWorld> World;
	};
}

void UVavuveRoVedeSubsystem::BP_SetLocale(UObject* WorldContextObject, FName locale, bool blockOnLoad, FName requestedRecognizer, EStUSetLocaleExecs& OutExecs,
	FLatentActionInfo LatentInfo)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	UObject* Target = LatentInfo.CallbackTarget.Get();
	if (!World || !Target)
	{
		return;
	}
	const FSetLocaleAction::FRequest Request{locale, blockOnLoad, requestedRecognizer};
	FLatentActionManager& Manager = World->GetLatentActionManager();
	// Running the same node again while it waits updates its action, so one node never has two
	// competing switches.
	if (FSetLocaleAction* Existing = Manager.FindExistingAction<FSetLocaleAction>(Target, LatentInfo.UUID))
	{
		Existing->NewRequest(Request);
		return;
	}
	// The manager owns the action from here and deletes it when it finishes.
	Manager.AddNewAction(Target, LatentInfo.UUID, new FSetLocaleAction(Request, OutExecs, LatentInfo, World));
}
