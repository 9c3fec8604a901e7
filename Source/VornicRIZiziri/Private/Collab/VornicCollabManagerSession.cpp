// Session start and scene launch: the host's start request and its two announcements, the one open
// procedure every member runs, the scene ticket the room session takes, and the launch itself.
#include "Async/Async.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicSavedPackage.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicGameInstance.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicCollabSession, Log, All);

// The form in which guids are compared and stored as keys: normalised first, then without dashes.
// Sets such as AbandonedLaunches hold this form, so look-ups have to go through here too.
FString UVornicCollabManager::NormId(const FString& Id)
{
	return VornicCollab::NormGuid(Id).Replace(TEXT("-"), TEXT(""));
}

// Names one package in one version. An empty version gives a key that ends after the bar, so the
// same package with and without a version counts as two launches.
FString UVornicCollabManager::LaunchKey(const FString& Guid, const FString& Version)
{
	return NormId(Guid) + TEXT("|") + NormId(Version);
}

// Members whose status is not "Joined" are passed over, so an invited member with another version
// does not hold up the start. With no joined members the result is true.
bool UVornicCollabManager::AreVersionsOk() const
{
	for (const FVornicCollabMember& Participant : GetParticipants())
	{
		if (Participant.Status.Equals(TEXT("Joined"), ESearchCase::IgnoreCase) && !Participant.bCompatibleVersion)
		{
			return false;
		}
	}
	return true;
}

void UVornicCollabManager::StartSession()
{
	// A start needs a chosen package, no launch under way and a finished language query. A
	// language may stay empty only when the package offers none of that kind: with two written
	// languages and no choice, the start is refused.
	if (!IsInLobby() || !bIsHost || Model.Guid.IsEmpty() || !CurrentLaunchKey.IsEmpty() || bLanguagesLoading
		|| (WrittenLanguage.IsEmpty() && PackageLanguages.Written.Num() > 0) || (VoiceLanguage.IsEmpty() && PackageLanguages.Voice.Num() > 0) || !AreVersionsOk())
	{
		return;
	}
	// The choices are copied before the request. The answer comes later, and both announcements
	// and the own launch must name the package that was asked for, even if the model has changed
	// meanwhile.
	const FString Guid = Model.Guid;
	const FString Version = Model.VersionGuid;
	const FString Lang = PackageLanguages.Written.Num() > 0 ? WrittenLanguage : FString();
	const FString Voice = PackageLanguages.Voice.Num() > 0 ? VoiceLanguage : FString();
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	// A guid kept from an earlier start is sent along; the answer may replace it below.
	if (!GameSessionGuid.IsEmpty())
	{
		Body->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
	}
	Body->SetStringField(TEXT("vrpackage_guid"), Guid);
	bRequestInFlight = true;
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Rest(TEXT("POST"), TEXT("/lobby/web/session/start"), Body, [Weak, Guid, Version, Lang, Voice](TSharedPtr<FJsonObject> Answer) {
		UVornicCollabManager* Manager = Weak.Get();
		if (!Manager)
		{
			return;
		}
		Manager->bRequestInFlight = false;
		if (VornicCollab::JsonBool(Answer, TEXT("status"), false))
		{
			// The guid held so far is the fallback, so an answer without one does not erase it.
			Manager->GameSessionGuid = VornicCollab::JsonString(Answer, TEXT("game_session_guid"), Manager->GameSessionGuid);
		}
		else if (RestCode(Answer).Equals(TEXT("E_004008"), ESearchCase::IgnoreCase))
		{
			// E_004008 is the one refusal that ends the start here. After any other failed answer
			// the launch goes on with the session guid held so far, which may be empty.
			Manager->ShowLobbyError(TEXT("E_004008"), true, nullptr);
			return;
		}
		Manager->BeginBilling();
		const TSharedRef<FJsonObject> Start = MakeShared<FJsonObject>();
		Start->SetStringField(TEXT("guid"), Guid);
		Start->SetStringField(TEXT("version"), Version);
		Start->SetStringField(TEXT("lang"), Lang);
		Start->SetStringField(TEXT("voicelang"), Voice);
		if (!Manager->GameSessionGuid.IsEmpty())
		{
			Start->SetStringField(TEXT("game_session_guid"), Manager->GameSessionGuid);
		}
		// The start is announced twice, as a lobby event and as a room message over XMPP. The
		// second one also carries the lobby, the relay address and the sender, which the first
		// leaves out.
		Manager->SendLobbyEv(TEXT("collab:start"), Start);
		if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
		{
			const TSharedRef<FJsonObject> Notice = MakeShared<FJsonObject>();
			Notice->SetStringField(TEXT("queue_type"), TEXT("web_collab_session_started"));
			Notice->SetStringField(TEXT("guid"), Guid);
			Notice->SetStringField(TEXT("version"), Version);
			Notice->SetStringField(TEXT("lang"), Lang);
			Notice->SetStringField(TEXT("voicelang"), Voice);
			Notice->SetStringField(TEXT("room"), Manager->LobbyGuid);
			Notice->SetStringField(TEXT("ws"), VornicCollab::GetRelayUrl());
			Notice->SetStringField(TEXT("sender_id"), Manager->GetMyUserGuid());
			if (!Manager->GameSessionGuid.IsEmpty())
			{
				Notice->SetStringField(TEXT("game_session_guid"), Manager->GameSessionGuid);
			}
			Xmpp->SendMUCJson(Notice);
		}
		// The host runs the same procedure as the members, directly and after the announcements,
		// with the values captured before the request.
		Manager->OpenSession(Guid, Version, Lang, Voice, false);
	});
}

// Makes a package the current launch, builds its ticket and asks the service for its record. The
// launch itself follows in HandleLaunchRecord once the answer is there. Until then
// CurrentLaunchKey marks the launch as under way.
void UVornicCollabManager::OpenSession(const FString& Guid, const FString& Version, const FString& Lang, const FString& VoiceLang, bool bForceDownload)
{
	if (Guid.IsEmpty())
	{
		return;
	}
	const FString Key = LaunchKey(Guid, Version);
	// The host's start can reach a member by more than one way. A repeat with the same package and
	// version ends here and does not launch twice.
	if (Key.Equals(CurrentLaunchKey, ESearchCase::IgnoreCase))
	{
		return;
	}
	if (IsReturningToPortal())
	{
		// While the return to the portal is still going on, the request is only remembered. A
		// later one replaces it, so the newest wins.
		PendingStart = FPendingStart{Guid, Version, Lang, VoiceLang};
		return;
	}
	PendingStart.Reset();
	CurrentLaunchKey = Key;
	SessionLanguage = Lang;
	SessionVoiceLanguage = VoiceLang;
	// The package is wanted again, so neither its guid nor its version may still count as
	// abandoned; otherwise TakeStaleLaunch or IsAbandonedLaunch could match the new scene.
	AbandonedLaunches.Remove(NormId(Guid));
	AbandonedLaunches.Remove(NormId(Version));
	// A launch settles the waiting states: the late join, the host's absence and the tickers of
	// both are dropped, so none of them fires into the running session.
	PendingLateJoin.Empty();
	RemoveTicker(LateJoinTicker);
	bHostAway = false;
	RemoveTicker(HostGraceTicker);
	// Members take over the package the host named. The host's own model already holds the choice
	// and is left alone.
	if (!bIsHost)
	{
		Model.Guid = Guid;
		Model.VersionGuid = Version;
	}
	FVornicCollabSceneTicket Ticket;
	Ticket.LobbyGuid = LobbyGuid;
	Ticket.GameSessionGuid = GameSessionGuid;
	Ticket.RoomId = LobbyGuid + TEXT("-3d");
	Ticket.DisplayName = GetMyName();
	Ticket.bHost = bIsHost;
	// The wish to hide avatars counts in join mode 2 only; in the other modes it is kept but not
	// passed on.
	Ticket.bHideAvatars = bHideAvatarsChoice && JoinMode == 2;
	Ticket.ClientKey = GetMyClientKey();
	const UVornicLoginManager* Login = GetLoginManager();
	if (const TSharedPtr<FUserInfo> User = Login ? Login->GetUserInfo() : nullptr)
	{
		Ticket.AvatarRef = User->HeadAvatar.IsValid() ? User->HeadAvatar->Url : FString();
		Ticket.LeftHandRef = User->LeftHandAvatar.IsValid() ? User->LeftHandAvatar->Url : FString();
		Ticket.RightHandRef = User->RightHandAvatar.IsValid() ? User->RightHandAvatar->Url : FString();
		// A user id of zero or less, like a missing login, is not a real account; here it becomes
		// -1.
		Ticket.UserId = User->UserId > 0 ? int64(User->UserId) : -1;
	}
	if (bIsHost)
	{
		// The token and the service address go into the host's ticket only; members' tickets leave
		// both unset.
		Ticket.AccessToken = FVornicRestAPI::Get().GetAccessToken();
		Ticket.ApiHost = FVornicRestAPI::Get().GetHostURL();
	}
	Ticket.HostUserId = HostAccountId();
	// The serial tells two launches of the same package apart, which the guids cannot do.
	// IsCurrentLaunch and TakeStaleLaunch compare it.
	Ticket.LaunchSerial = ++LaunchCounter;
	Ticket.PackageGuid = Guid;
	Ticket.PackageVersion = Version;
	CurrentLaunch = MoveTemp(Ticket);
	UE_LOG(LogVornicCollabSession, Log, TEXT("Opening the session's package %s (launch %d)"), *Guid, LaunchCounter);
	// Both broadcasts come after CurrentLaunch is set, so a listener already finds the new ticket
	// and key.
	OnSessionOpening.Broadcast();
	OnLobbyChanged.Broadcast();

	TSharedPtr<FVRPackageMetaData> Local = MakeShared<FVRPackageMetaData>();
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// A failed look-up or a record without a guid becomes null, so that HandleLaunchRecord can
	// take a valid pointer as "known on this device".
	if (!Database || !Database->GetVRPackage(Guid, Local, EModelCategory::eNONE, FString()) || Local->Guid.IsEmpty())
	{
		Local.Reset();
	}
	const TSharedPtr<FGetContentCommand> Command = MakeShared<FGetContentCommand>();
	Command->ContentGuid = Guid;
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Command->OnSuccess.BindLambda([Weak, Local, Version, Key, bForceDownload](TSharedPtr<FVRPackageMetaData> Service) {
		// The answer is moved to the game thread before the manager is touched. Key travels along
		// so that a late answer can be told from the launch that is current by then.
		AsyncTask(ENamedThreads::GameThread, [Weak, Local, Service, Version, Key, bForceDownload] {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				Manager->HandleLaunchRecord(Local, Service, Version, Key, bForceDownload);
			}
		});
	});
	Command->OnFailure.BindLambda([Weak, Local, Version, Key, bForceDownload](const FString&) {
		AsyncTask(ENamedThreads::GameThread, [Weak, Local, Version, Key, bForceDownload] {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				Manager->HandleLaunchRecord(Local, nullptr, Version, Key, bForceDownload);
			}
		});
	});
	FVornicRestManager::Get().GetContent(Command);
}

// Decides which record is launched: the local one if there is one, else the service's, else none.
// A failed request comes in with a null Service and can still launch a local package.
void UVornicCollabManager::HandleLaunchRecord(TSharedPtr<FVRPackageMetaData> Local, TSharedPtr<FVRPackageMetaData> Service, const FString& Version,
	const FString& Key, bool bForceDownload)
{
	// Another launch has begun, or this one was given up, while the request was running; its
	// answer must not start anything.
	if (!CurrentLaunchKey.Equals(Key, ESearchCase::IgnoreCase))
	{
		return;
	}
	// An answer without a record is taken as a failure, so that the launch ends either way instead of
	// keeping its key for ever.
	if (Service.IsValid())
	{
		if (Local.IsValid())
		{
			// The local record is kept because it describes what is on the device; from the
			// service it takes just the later resource date.
			Local->ResourceUpdatedDate = VornicSavedPackage::LaterDate(Local->ResourceUpdatedDate, Service->ResourceUpdatedDate);
			LaunchPackage(Local, Version, bForceDownload);
			return;
		}
		// A package known from the service alone is filed as shared and kept off the main list
		// before it is stored.
		Service->bShowMain = false;
		Service->Category = EModelCategory::eSHARED;
		if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
		{
			Database->AddVRItem(Service, false);
		}
		LaunchPackage(Service, Version, bForceDownload);
		return;
	}
	if (Local.IsValid())
	{
		LaunchPackage(Local, Version, bForceDownload);
		return;
	}
	// Neither side knows the package. Clearing key and ticket lets the same package be opened
	// again; with the key left in place OpenSession would refuse it.
	CurrentLaunchKey.Empty();
	CurrentLaunch.Reset();
	ShowCollabMessage(TEXT("Failed"), TEXT("PackageNotExist"));
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::LaunchPackage(TSharedPtr<FVRPackageMetaData> Meta, const FString& Version, bool bForceDownload)
{
	UVornicContentManager* Content = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicContentManager>() : nullptr;
	if (!Content || !Meta.IsValid())
	{
		return;
	}
	TSharedPtr<FVRPackageMetaData> Record = Meta;
	// Bit 1 of Status is cleared for a forced download, on a copy, so that the caller's record
	// keeps its state. A status of 5 becomes 4.
	if (bForceDownload && (Meta->Status & 1) != 0)
	{
		Record = MakeShared<FVRPackageMetaData>(*Meta);
		Record->Status &= ~1;
	}
	bool bUseVersion = false;
	FString Chosen;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get(); Database && !Version.IsEmpty())
	{
		// The version is asked for only if the database knows it. Otherwise bUseVersion stays
		// false and Chosen stays empty, and the package starts without a fixed version.
		if (Database->GetVersion(Version, MakeShared<FVersionInfo>()))
		{
			bUseVersion = true;
			Chosen = Version;
		}
	}
	const FString Lang = SessionLanguage;
	const FString Voice = SessionVoiceLanguage;
	// Everything the start needs is held by value, because it may run much later, after a voice
	// model has been fetched. The content manager is looked up again at that time.
	const auto Start = [Record, bUseVersion, Chosen, Lang](UVornicCollabManager& Manager, const FString& VoiceLocale) {
		if (UVornicContentManager* Starter = Manager.GetGameInstance() ? Manager.GetGameInstance()->GetSubsystem<UVornicContentManager>() : nullptr)
		{
			Starter->StartVRPackage(Record, Manager.BuildRunArguments(), bUseVersion, Chosen, FString(), VoiceLocale, Lang);
		}
	};
	if (!Voice.IsEmpty() && !IsVoiceModelPresent(Voice))
	{
		TWeakObjectPtr<UVornicCollabManager> Weak(this);
		const FString Key = CurrentLaunchKey;
		const bool bHost = bIsHost;
		EnsureVoiceModel(Voice, [Weak, Key, bHost, Voice, Start](bool bOk) {
			UVornicCollabManager* Manager = Weak.Get();
			// The launch may have been replaced or ended during the wait for the voice model; the
			// key tells.
			if (!Manager || !Manager->CurrentLaunchKey.Equals(Key, ESearchCase::IgnoreCase))
			{
				return;
			}
			// If the model could not be had, the host starts without a voice language, while a
			// member still passes on the one the host chose.
			Start(*Manager, bOk || !bHost ? Voice : FString());
		});
		return;
	}
	Start(*this, Voice);
}

// Derives the start switches from device and join mode. Standalone headsets are decided first,
// whatever the mode, except that mode 2 adds -MR on devices without Pico XR. Then any mode but 0
// gives a VR switch, and mode 0 the switch of the flat platform: on Windows "-Desktop".
FString UVornicCollabManager::BuildRunArguments() const
{
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	const FDeviceData Device = Hardware ? Hardware->GetDeviceData() : FDeviceData();
	if (Device.DeviceCategory == EDeviceCategory::eStandaloneHMD)
	{
		return JoinMode == 2 && !Device.bWithPicoXR ? TEXT("-VROculusMobile -MR") : TEXT("-VROculusMobile");
	}
	if (JoinMode != 0)
	{
		return Device.Platform == EOSPlatform::eAndroid ? TEXT("-VRMobile") : TEXT("-vr");
	}
	if (FVornicHardwareManager::IsAndroid() || FVornicHardwareManager::IsIOS())
	{
		return TEXT("-Mobile");
	}
	return FVornicHardwareManager::IsWindows() ? TEXT("-Desktop") : FString();
}

void UVornicCollabManager::OpenPendingLateJoin()
{
	// While the languages are loading the late join stays pending, because the choices passed
	// below would not be settled yet.
	if (PendingLateJoin.IsEmpty() || bLanguagesLoading)
	{
		return;
	}
	// A copy: opening the session forgets the pending late join, which would empty the argument.
	const FString Package = PendingLateJoin;
	OpenSession(Package, FString(), PackageLanguages.Written.Num() > 0 ? WrittenLanguage : FString(), PackageLanguages.Voice.Num() > 0 ? VoiceLanguage : FString(),
		false);
}

// Follows the host to another scene in the languages of the running session. True means that the
// opening was scheduled, not that it succeeded.
bool UVornicCollabManager::OpenHostScene(const FString& Guid, const FString& Version, const FString& Unused1, const FString& Unused2)
{
	(void)Unused1;
	(void)Unused2;
	if (LobbyGuid.IsEmpty() || Guid.IsEmpty())
	{
		return false;
	}
	After(0.0f, [Guid, Version](UVornicCollabManager& Manager) {
		Manager.OpenSession(Guid, Version, Manager.SessionLanguage, Manager.SessionVoiceLanguage, false);
	});
	return true;
}

// Opens the host's package with a forced download because of a file in it. Each package and file
// pair is taken once; a repeat returns false. Only the file name is lower-cased here, as NormId
// treats the guid.
bool UVornicCollabManager::OpenHostFile(const FString& Guid, const FString& Version, const FString& File, const FString& Unused)
{
	(void)Unused;
	if (LobbyGuid.IsEmpty() || Guid.IsEmpty())
	{
		return false;
	}
	const FString FileKey = NormId(Guid) + TEXT("|") + File.ToLower();
	if (OpenedHostFiles.Contains(FileKey))
	{
		return false;
	}
	OpenedHostFiles.Add(FileKey);
	After(0.0f, [Guid, Version](UVornicCollabManager& Manager) {
		// The package may be the one already running. Without clearing the key, OpenSession would
		// take the call for a repeat and do nothing.
		Manager.CurrentLaunchKey.Empty();
		Manager.OpenSession(Guid, Version, Manager.SessionLanguage, Manager.SessionVoiceLanguage, true);
	});
	return true;
}

bool UVornicCollabManager::IsCurrentLaunch(const FVornicCollabSceneTicket& Ticket) const
{
	return CurrentLaunch.IsSet() && CurrentLaunch->LaunchSerial == Ticket.LaunchSerial;
}

// A plain look-up that leaves the entry in place, unlike TakeStaleLaunch, which uses it up.
// Outside a lobby nothing counts as abandoned.
bool UVornicCollabManager::IsAbandonedLaunch(const FString& Id) const
{
	return !LobbyGuid.IsEmpty() && !Id.IsEmpty() && AbandonedLaunches.Contains(NormId(Id));
}

// Tells whether an opened scene belongs to a launch that is no longer wanted. With a current
// launch, a different serial is stale; then the id must match the package or its version, for a
// scene may report either. With no current launch, any ticket is stale.
bool UVornicCollabManager::TakeStaleLaunch(const FVornicCollabSceneTicket* Ticket, const FString& SceneGuid)
{
	const FString Id = NormId(SceneGuid);
	if (CurrentLaunch.IsSet())
	{
		if (Ticket && Ticket->LaunchSerial != CurrentLaunch->LaunchSerial)
		{
			return true;
		}
		if (Id.IsEmpty())
		{
			return false;
		}
		return !Id.Equals(NormId(CurrentLaunch->PackageGuid), ESearchCase::IgnoreCase) && !Id.Equals(NormId(CurrentLaunch->PackageVersion), ESearchCase::IgnoreCase);
	}
	if (Ticket)
	{
		return true;
	}
	if (LobbyGuid.IsEmpty() || Id.IsEmpty())
	{
		return false;
	}
	// Removing the entry answers true once per abandoned launch, so opening the same package later
	// is not taken for stale again.
	return AbandonedLaunches.Remove(Id) > 0;
}
