// The data the controllers push into the desktop root for its screens (each setter stores a copy
// and forwards it to the widget when it exists), and the root's offline preview data.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAccountPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopOrgSelectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"

void UVornicNewPortalDesktopRoot::SetAccount(const FString& Name, const FString& Org)
{
	AccountName = Name;
	AccountOrg = Org;
	if (TopBar)
	{
		TopBar->SetAccount(AccountName, AccountOrg);
	}
	if (AccountPopover)
	{
		AccountPopover->SetAccount(AccountName, AccountOrg);
	}
	if (ProfileModal)
	{
		ProfileModal->SetAccount(AccountName);
	}
	if (SettingsOverlay)
	{
		SettingsOverlay->SetAccount(AccountName);
	}
}

void UVornicNewPortalDesktopRoot::SetAccountEmail(const FString& Email)
{
	AccountEmail = Email;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetAccountEmail(Email);
	}
}

void UVornicNewPortalDesktopRoot::SetUserAbout(const FString& About)
{
	UserAbout = About;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetAboutMe(About);
	}
}

void UVornicNewPortalDesktopRoot::SetUserPhoto(UTexture2D* Photo)
{
	AccountPhoto = Photo;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetUserPhoto(Photo);
	}
	if (ProfileModal)
	{
		ProfileModal->SetUserPhoto(Photo);
	}
	if (TopBar)
	{
		TopBar->SetUserPhoto(Photo);
	}
	if (AccountPopover)
	{
		AccountPopover->SetUserPhoto(Photo);
	}
}

void UVornicNewPortalDesktopRoot::SetProfileAvatars(const TArray<FVornicNewPortalAvatarOption>& Avatars,
	const TArray<FVornicNewPortalAvatarOption>& LeftHands, const TArray<FVornicNewPortalAvatarOption>& RightHands)
{
	AvatarOptions = Avatars;
	LeftHandOptions = LeftHands;
	RightHandOptions = RightHands;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetAvatars(AvatarOptions);
		SettingsOverlay->SetLeftHands(LeftHandOptions);
		SettingsOverlay->SetRightHands(RightHandOptions);
	}
	if (ProfileModal)
	{
		ProfileModal->SetProfileAvatars(AvatarOptions, LeftHandOptions, RightHandOptions);
	}
}

void UVornicNewPortalDesktopRoot::ShowOrganizationSelect()
{
	if (OrgSelectModal)
	{
		OrgSelectModal->Open(Organizations);
	}
}

void UVornicNewPortalDesktopRoot::SetGeneralSettings(const FVornicNewPortalGeneralSettings& Settings)
{
	GeneralSettings = Settings;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetGeneralSettings(GeneralSettings);
	}
}

void UVornicNewPortalDesktopRoot::SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& Current)
{
	Languages = Options;
	CurrentLanguage = Current;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetLanguages(Languages, CurrentLanguage);
	}
}

void UVornicNewPortalDesktopRoot::SetMicDevices(const TArray<FString>& Names, const FString& Current)
{
	MicDevices = Names;
	CurrentMic = Current;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetMicDevices(MicDevices, CurrentMic);
	}
}

void UVornicNewPortalDesktopRoot::SetPairedDevices(const TArray<FVornicNewPortalPairedDevice>& Devices)
{
	PairedDevices = Devices;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetPairedDevices(PairedDevices);
	}
}

void UVornicNewPortalDesktopRoot::SetEnterpriseKeys(const TArray<FVornicNewPortalKeyValue>& Keys)
{
	EnterpriseKeys = Keys;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetEnterpriseKeys(EnterpriseKeys);
	}
}

void UVornicNewPortalDesktopRoot::SetDeviceAttributes(const TArray<FVornicNewPortalKeyValue>& Attributes)
{
	DeviceAttributes = Attributes;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetDeviceAttributes(DeviceAttributes);
	}
}

void UVornicNewPortalDesktopRoot::SetOpenAIKey(const FString& Key)
{
	OpenAIKey = Key;
	if (SettingsOverlay)
	{
		SettingsOverlay->SetOpenAIKey(OpenAIKey);
	}
}

void UVornicNewPortalDesktopRoot::NotifyPairSucceeded()
{
	if (SettingsOverlay)
	{
		SettingsOverlay->NotifyPairSucceeded();
	}
}

void UVornicNewPortalDesktopRoot::SetNotifications(const TArray<FVornicNewPortalNotification>& List)
{
	Notifications = List;
	const bool bHasUnread = Notifications.ContainsByPredicate([](const FVornicNewPortalNotification& Entry) { return Entry.bUnread; });
	if (TopBar)
	{
		TopBar->SetHasUnreadNotifications(bHasUnread);
	}
	if (NotifPopover)
	{
		NotifPopover->Notifications = Notifications;
		if (NotifPopover->RowsBox)
		{
			NotifPopover->RebuildRows();
		}
	}
	if (NotifModal)
	{
		NotifModal->Notifications = Notifications;
		if (NotifModal->RowsBox)
		{
			NotifModal->RebuildRows();
		}
	}
}

void UVornicNewPortalDesktopRoot::OpenChatWith(const FString& Key)
{
	if (PeopleDrawer)
	{
		PeopleDrawer->SetVisibility(ESlateVisibility::Visible);
		PeopleDrawer->OpenChat(Key);
	}
}

void UVornicNewPortalDesktopRoot::SetPeopleData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
	const TArray<FVornicNewPortalConversation>& InConversations)
{
	// Copies first: the arguments may be the root's own lists.
	TArray<FVornicNewPortalContact> NewContacts = InContacts;
	TArray<FVornicNewPortalGroup> NewGroups = InGroups;
	TArray<FVornicNewPortalConversation> NewConversations = InConversations;
	Contacts = MoveTemp(NewContacts);
	Groups = MoveTemp(NewGroups);
	Conversations = MoveTemp(NewConversations);
	if (PeopleDrawer)
	{
		PeopleDrawer->SetData(Contacts, Groups, Conversations);
	}
	if (ShareModal)
	{
		ShareModal->SetPeople(Contacts, Groups);
	}
}

void UVornicNewPortalDesktopRoot::SetChatHistory(const FString& Key, const TArray<FVornicNewPortalChatMessage>& Messages)
{
	if (!PeopleDrawer)
	{
		return;
	}
	PeopleDrawer->ChatHistories.Add(Key, Messages);
	if (PeopleDrawer->OpenConversationKey.Equals(Key, ESearchCase::IgnoreCase))
	{
		PeopleDrawer->RebuildChat();
	}
}

void UVornicNewPortalDesktopRoot::AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message)
{
	if (PeopleDrawer)
	{
		PeopleDrawer->AppendChatMessage(Key, Message);
	}
}

void UVornicNewPortalDesktopRoot::OpenCollabLobby(const FVornicNewPortalItemData& Item)
{
	if (!FVornicNewPortalStyle::CollaborationEnabled())
	{
		return;
	}
	if (JoinCollabModal)
	{
		JoinCollabModal->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (CollabLobby)
	{
		CollabLobby->Open(Item);
	}
}

void UVornicNewPortalDesktopRoot::CloseCollabLobby()
{
	if (CollabLobby)
	{
		CollabLobby->Close();
	}
}

void UVornicNewPortalDesktopRoot::SetCollabModel(const FVornicNewPortalItemData& Item)
{
	if (CollabLobby)
	{
		CollabLobby->SetModel(Item);
	}
}

void UVornicNewPortalDesktopRoot::SetCollaborationData(const TArray<FVornicNewPortalCollabParticipant>& Participants,
	const TArray<FVornicNewPortalChatMessage>& Messages, const FString& InviteLink)
{
	CollabParticipants = Participants;
	CollabChatMessages = Messages;
	CollabInviteLink = InviteLink;
	if (CollabLobby)
	{
		CollabLobby->SetParticipants(CollabParticipants);
		CollabLobby->SetChatMessages(CollabChatMessages);
		if (!CollabInviteLink.IsEmpty())
		{
			CollabLobby->SetInviteLink(CollabInviteLink);
		}
	}
}

void UVornicNewPortalDesktopRoot::SetCollabActive(bool bActive)
{
	bCollabActive = bActive;
	const bool bCollabUsable = !bActive && FVornicNewPortalStyle::CollaborationReachable();
	// The flags are kept also before the inspector and the rail are laid out: their builds apply them.
	if (Inspector)
	{
		Inspector->bLaunchEnabled = !bActive;
		Inspector->ApplyLaunchEnabled();
	}
	if (InspectorRail)
	{
		InspectorRail->bLaunchEnabled = !bActive;
		for (UWidget* Button : InspectorRail->LaunchButtons)
		{
			if (Button)
			{
				Button->SetIsEnabled(!bActive);
			}
		}
		if (InspectorRail->CollabLaunchButton)
		{
			InspectorRail->CollabLaunchButton->SetIsEnabled(bCollabUsable);
		}
	}
}

void UVornicNewPortalDesktopRoot::SetCollabReachable(bool bReachable)
{
	FVornicNewPortalStyle::SetCollaborationReachable(bReachable);
	SetCollabActive(bCollabActive);
}

void UVornicNewPortalDesktopRoot::SetCollabLanguages(const TArray<FVornicNewPortalLanguageOption>& WrittenOptions,
	const TArray<FVornicNewPortalLanguageOption>& VoiceOptions, const FString& WrittenChoice, const FString& VoiceChoice, bool bLoading)
{
	if (CollabLobby)
	{
		CollabLobby->SetLanguages(WrittenOptions, VoiceOptions, WrittenChoice, VoiceChoice, bLoading);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabVRAvailable(bool bAvailable)
{
	if (CollabLobby)
	{
		CollabLobby->SetVRAvailable(bAvailable);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabLaunchMode(bool bVR, bool bMR)
{
	if (CollabLobby)
	{
		CollabLobby->SetLaunchMode(bVR, bMR);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabIsHost(bool bHost)
{
	if (CollabLobby)
	{
		CollabLobby->SetIsHost(bHost);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabStartEnabled(bool bEnabled)
{
	if (CollabLobby)
	{
		CollabLobby->SetStartEnabled(bEnabled);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabVersionBlocked(bool bBlocked)
{
	if (CollabLobby)
	{
		CollabLobby->SetVersionBlocked(bBlocked);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabParticipantLimit(int32 Limit)
{
	if (CollabLobby)
	{
		CollabLobby->SetParticipantLimit(Limit);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent)
{
	if (CollabLobby)
	{
		CollabLobby->SetServerStatus(Text, Colour, MemoryPercent);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabAudio(const TArray<FVornicNewPortalAudioDevice>& Inputs, const TArray<FVornicNewPortalAudioDevice>& Outputs)
{
	if (CollabLobby)
	{
		CollabLobby->SetAudioDevices(Inputs, Outputs);
	}
}

void UVornicNewPortalDesktopRoot::SetCollabAudioToggles(bool bMicrophone, bool bSpeaker)
{
	if (CollabLobby)
	{
		CollabLobby->SetAudioToggles(bMicrophone, bSpeaker);
	}
}

void UVornicNewPortalDesktopRoot::OpenJoinCollab(const FString& Host)
{
	if (JoinCollabModal)
	{
		JoinCollabModal->Open(Host);
	}
}

void UVornicNewPortalDesktopRoot::SetJoinCollabError(const FString& Message)
{
	if (JoinCollabModal)
	{
		JoinCollabModal->SetError(Message);
	}
}

void UVornicNewPortalDesktopRoot::SetQrScanAvailable(bool bAvailable)
{
	bQrScanAvailable = bAvailable;
	if (UrlLauncher)
	{
		UrlLauncher->SetQrScanAvailable(bQrScanAvailable);
	}
	if (ConnectModal)
	{
		ConnectModal->SetQrScanAvailable(bQrScanAvailable);
	}
}

void UVornicNewPortalDesktopRoot::SetUpdatesData(const TArray<FVornicNewPortalUpdateItem>& Feed, const FVornicNewPortalUpdateChangelog& Changelog)
{
	UpdatesFeed = Feed;
	UpdatesChangelog = Changelog;
	if (UpdatesModal)
	{
		UpdatesModal->SetFeed(UpdatesFeed);
		UpdatesModal->SetChangelog(UpdatesChangelog);
	}
}

void UVornicNewPortalDesktopRoot::ShowUpdatesAndNews(bool bUpdates)
{
	if (UpdatesModal)
	{
		UpdatesModal->Open(bUpdates);
	}
}

void UVornicNewPortalDesktopRoot::OpenLaunchLanguages(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action,
	const FVornicNewPortalLaunchLanguages& InLanguages)
{
	if (LaunchLangModal)
	{
		LaunchLangModal->Open(Item, Action, InLanguages);
	}
}

void UVornicNewPortalDesktopRoot::SetLaunchVoiceProgress(const FString& DownloadKey, float Fraction)
{
	if (LaunchLangModal)
	{
		LaunchLangModal->SetKeyedVoiceDownloadProgress(DownloadKey, Fraction);
	}
}

void UVornicNewPortalDesktopRoot::ClearLaunchVoiceProgress(const FString& DownloadKey)
{
	if (LaunchLangModal)
	{
		LaunchLangModal->ClearKeyedVoiceDownload(DownloadKey);
	}
}

namespace VornicNewPortalDesktopRootPreview
{
	FVornicNewPortalItemData Item(const TCHAR* Guid, const TCHAR* Name, const TCHAR* Author, const TCHAR* Meta, const TCHAR* Age,
		EVornicNewPortalItemKind Kind, EVornicNewPortalSyncState Sync)
	{
		FVornicNewPortalItemData Entry;
		Entry.Guid = Guid;
		Entry.Name = Name;
		Entry.Author = Author;
		Entry.MetaLine = Meta;
		Entry.Modified = Age;
		Entry.Kind = Kind;
		Entry.SyncState = Sync;
		return Entry;
	}

	const TCHAR* const LanguageTable[] = {TEXT("English"), TEXT("Arabic"), TEXT("French"), TEXT("German"), TEXT("Spanish"), TEXT("Chinese"),
		TEXT("Japanese"), TEXT("Korean"), TEXT("Portuguese"), TEXT("Russian"), TEXT("Italian"), TEXT("Dutch"), TEXT("Turkish"), TEXT("Hindi"),
		TEXT("Polish"), TEXT("Swedish"), TEXT("Czech"), TEXT("Greek"), TEXT("Hebrew"), TEXT("Thai"), TEXT("Vietnamese"), TEXT("Indonesian"),
		TEXT("Danish"), TEXT("Finnish"), TEXT("Norwegian"), TEXT("Hungarian"), TEXT("Romanian"), TEXT("Ukrainian"), TEXT("Malay"), TEXT("Filipino")};

	TArray<FString> PreviewLanguages(int32 Count)
	{
		TArray<FString> Names;
		for (int32 Index = 0; Index < Count && Index < static_cast<int32>(UE_ARRAY_COUNT(LanguageTable)); ++Index)
		{
			Names.Add(LanguageTable[Index]);
		}
		return Names;
	}
}

void UVornicNewPortalDesktopRoot::FillDemoData()
{
	using namespace VornicNewPortalDesktopRootPreview;
	using EKind = EVornicNewPortalItemKind;
	using ESync = EVornicNewPortalSyncState;
	bPreviewData = true;
	SetAccountEmail(TEXT("nora.lind@example.com"));
	Organizations = {TEXT("Halvard Engineering"), TEXT("Northwind Studios"), TEXT("Personal Account")};
	FVornicNewPortalPairedDevice Headset;
	Headset.Name = TEXT("Meeting Room Headset");
	Headset.Detail = VornicNewPortalLoc(TEXT("VRHeadset"), TEXT("VR Headset"));
	Headset.bIsHeadset = true;
	SetPairedDevices({Headset});

	FVornicNewPortalItemData Turbine = Item(TEXT("demo-1"), TEXT("Turbine Assembly"), TEXT("Nora Lind"), TEXT("48 MB"), TEXT("2h ago"), EKind::Model, ESync::Synced);
	Turbine.Description = TEXT("A gas turbine with its housing, blades and maintenance steps.");
	Turbine.Tags = {TEXT("engineering"), TEXT("training")};
	Turbine.SharedWith = {TEXT("Omar"), TEXT("Lena")};
	Turbine.VersionNames = {TEXT("Version 3"), TEXT("Version 2"), TEXT("Version 1")};
	Turbine.VersionGuids = {TEXT("demo-1"), TEXT("demo-1-v1"), TEXT("demo-1-v2")};
	Turbine.VersionSyncStates = {ESync::Synced, ESync::CloudOnly, ESync::Synced};
	Turbine.bHasVersions = true;
	Turbine.bOfflineEnabled = true;
	Turbine.bOfflineAvailable = true;
	FVornicNewPortalItemData Factory = Item(TEXT("demo-2"), TEXT("Factory Floor Layout"), TEXT("Nora Lind"), TEXT("126 MB"), TEXT("Yesterday"), EKind::Model,
		ESync::CloudOnly);
	Factory.Tags = {TEXT("layout")};
	FVornicNewPortalItemData Safety = Item(TEXT("demo-3"), TEXT("Safety Training"), TEXT("Nora Lind"), TEXT("12 items"), TEXT("3d ago"), EKind::Catalog,
		ESync::Synced);
	FVornicNewPortalItemData Harbour = Item(TEXT("demo-4"), TEXT("Harbour Walkthrough 360"), TEXT("Omar Haddad"), TEXT("310 MB"), TEXT("1w ago"),
		EKind::Model, ESync::LocalOnly);
	Harbour.bIsVideo = true;
	Harbour.bIs360 = true;
	FVornicNewPortalItemData Lab = Item(TEXT("demo-5"), TEXT("Chemistry Lab"), TEXT("Lena Brandt"), TEXT("64 MB"), TEXT("1w ago"), EKind::Model,
		ESync::Synced);
	Lab.bIsCollabLive = true;
	const FVornicNewPortalItemData Drone = Item(TEXT("demo-6"), TEXT("Drone Prototype"), TEXT("Nora Lind"), TEXT("22 MB"), TEXT("2w ago"), EKind::Model,
		ESync::LocalOnly);
	SetTabItems(EVornicNewPortalTab::MyModels, {Turbine, Factory, Safety, Harbour, Lab, Drone});
	SetTabItems(EVornicNewPortalTab::VornicModels,
		{Item(TEXT("demo-s1"), TEXT("Getting Started"), TEXT("Vornic"), TEXT("Tutorial"), TEXT("Updated 1w ago"), EKind::Tutorial, ESync::Synced),
			Item(TEXT("demo-s2"), TEXT("Sample Office"), TEXT("Vornic"), TEXT("85 MB"), TEXT("Updated 2w ago"), EKind::Model, ESync::Synced)});
	SetTabItems(EVornicNewPortalTab::SharedWithMe,
		{Item(TEXT("demo-sh1"), TEXT("Bridge Inspection"), TEXT("Omar Haddad"), TEXT("92 MB"), TEXT("5d ago"), EKind::Model, ESync::Synced)});
	SetCatalogItems(TEXT("demo-3"),
		{Item(TEXT("demo-c1"), TEXT("Fire Drills"), TEXT("Nora Lind"), TEXT("3 items"), TEXT("3d ago"), EKind::Catalog, ESync::Synced),
			Item(TEXT("demo-c2"), TEXT("Forklift Basics"), TEXT("Nora Lind"), TEXT("40 MB"), TEXT("4d ago"), EKind::Model, ESync::Synced),
			Item(TEXT("demo-c3"), TEXT("Ladder Safety"), TEXT("Nora Lind"), TEXT("18 MB"), TEXT("5d ago"), EKind::Model, ESync::LocalOnly)});
	SetCatalogItems(TEXT("demo-c1"),
		{Item(TEXT("demo-e1"), TEXT("Evacuation Route"), TEXT("Nora Lind"), TEXT("30 MB"), TEXT("3d ago"), EKind::Model, ESync::Synced),
			Item(TEXT("demo-e2"), TEXT("Extinguisher Use"), TEXT("Nora Lind"), TEXT("26 MB"), TEXT("3d ago"), EKind::Model, ESync::CloudOnly)});
	SetAccount(TEXT("Nora"), TEXT("Halvard Engineering"));

	auto Notification = [](const TCHAR* Message, const TCHAR* Time, EVornicNewPortalNotificationKind Kind, bool bUnread)
	{
		FVornicNewPortalNotification Entry;
		Entry.Text = Message;
		Entry.TimeText = Time;
		Entry.Kind = Kind;
		Entry.bUnread = bUnread;
		return Entry;
	};
	SetNotifications({Notification(TEXT("Omar shared \"Bridge Inspection\" with you"), TEXT("5m ago"), EVornicNewPortalNotificationKind::Shared, true),
		Notification(TEXT("Lena invited you to collaborate on \"Chemistry Lab\""), TEXT("1h ago"), EVornicNewPortalNotificationKind::Collaboration, true),
		Notification(TEXT("\"Turbine Assembly\" finished syncing"), TEXT("3h ago"), EVornicNewPortalNotificationKind::Received, false),
		Notification(TEXT("Your plan renews next week"), TEXT("Yesterday"), EVornicNewPortalNotificationKind::Other, false),
		Notification(TEXT("Ravi shared \"Pump Station\" with you"), TEXT("2d ago"), EVornicNewPortalNotificationKind::Shared, false)});

	auto Contact = [](const TCHAR* Name, const TCHAR* Line, bool bOnline, bool bBlocked, int32 Count)
	{
		FVornicNewPortalContact Entry;
		Entry.Name = Name;
		Entry.Subtitle = Line;
		Entry.bOnline = bOnline;
		Entry.bBlocked = bBlocked;
		Entry.Key = FString(bBlocked ? TEXT("demo-b:") : TEXT("demo-u:")) + Name;
		Entry.UnreadCount = Count;
		return Entry;
	};
	auto Group = [](const TCHAR* Name, int32 Count)
	{
		FVornicNewPortalGroup Entry;
		Entry.Key = FString(TEXT("demo-g:")) + Name;
		Entry.Name = Name;
		Entry.MemberCount = Count;
		return Entry;
	};
	auto Conversation = [](const TCHAR* Name, const TCHAR* Last, const TCHAR* Time, bool bFlag, int32 Count)
	{
		FVornicNewPortalConversation Entry;
		Entry.Name = Name;
		Entry.Key = FString(TEXT("demo-u:")) + Name;
		Entry.Preview = Last;
		Entry.TimeText = Time;
		Entry.bOnline = bFlag;
		Entry.MessageCount = Count;
		return Entry;
	};
	SetPeopleData({Contact(TEXT("Omar Haddad"), TEXT("Engineer \u00B7 Halvard"), true, false, 2), Contact(TEXT("Lena Brandt"), TEXT("Trainer \u00B7 Halvard"), true, false, 0),
					  Contact(TEXT("Ravi Menon"), TEXT("Designer \u00B7 Northwind"), false, false, 0),
					  Contact(TEXT("Sofia Reyes"), TEXT("Manager \u00B7 Northwind"), false, false, 0), Contact(TEXT("Spam Account"), TEXT("Unknown"), false, true, 0)},
		{Group(TEXT("Design Team"), 6), Group(TEXT("Safety Leads"), 3)},
		{Conversation(TEXT("Omar Haddad"), TEXT("The new version is up."), TEXT("12m"), true, 2),
			Conversation(TEXT("Design Team"), TEXT("Review at three?"), TEXT("1h"), true, 0),
			Conversation(TEXT("Lena Brandt"), TEXT("Thanks!"), TEXT("2d"), false, 0)});

	auto Participant = [](const TCHAR* Name, const TCHAR* Status, bool bFlag, const FLinearColor& Colour)
	{
		FVornicNewPortalCollabParticipant Entry;
		Entry.Name = Name;
		Entry.Id = FString(TEXT("demo-p:")) + Name;
		Entry.State = Status;
		Entry.bMicOn = bFlag;
		Entry.AvatarColor = Colour;
		return Entry;
	};
	auto Chat = [](const TCHAR* Text, bool bMine)
	{
		FVornicNewPortalChatMessage Entry;
		Entry.Text = Text;
		Entry.bMine = bMine;
		return Entry;
	};
	SetCollaborationData({Participant(TEXT("Nora"), TEXT("Host \u00B7 Ready"), true, FVornicNewPortalStyle::Accent()),
							 Participant(TEXT("Omar"), TEXT("Ready"), true, FVornicNewPortalStyle::Blue()),
							 Participant(TEXT("Lena"), TEXT("Ready \u00B7 VR"), false, FVornicNewPortalStyle::Green()),
							 Participant(TEXT("Ravi"), TEXT("Ready"), true, FLinearColor(FColor(201, 138, 224)))},
		{Chat(TEXT("Joining in a minute."), false), Chat(TEXT("Starting with the housing."), true), Chat(TEXT("Sounds good."), false)},
		TEXT("https://join.example.com/s/7Q2K"));

	auto Release = [](const TCHAR* Title, const TCHAR* Date)
	{
		FVornicNewPortalUpdateItem Entry;
		Entry.Title = Title;
		Entry.Date = Date;
		return Entry;
	};
	auto Article = [](const TCHAR* Title, const TCHAR* Date, const TCHAR* Description)
	{
		FVornicNewPortalUpdateItem Entry;
		Entry.bIsNews = true;
		Entry.Title = Title;
		Entry.Date = Date;
		Entry.Description = Description;
		return Entry;
	};
	FVornicNewPortalUpdateChangelog Changelog;
	Changelog.LatestVersion = TEXT("4.12.0");
	Changelog.CurrentVersion = TEXT("4.11.3");
	Changelog.ReleaseDate = TEXT("Thu, 09 Apr 2026");
	Changelog.BugFixes = {TEXT("Thumbnails refresh after an upload."), TEXT("Search keeps its text when a catalog opens."),
		TEXT("Voice downloads resume after a lost connection."), TEXT("The lobby shows every participant's headset.")};
	Changelog.NewFeatures = {TEXT("Catalogs inside catalogs."), TEXT("Favourites at the top of the library."), TEXT("Sorting by publisher."),
		TEXT("Launch languages per model."), TEXT("Sharing with groups."), TEXT("A list view with sortable columns."), TEXT("Local-network sharing.")};
	SetUpdatesData({Release(TEXT("Viewer 4.12.0 Released (Update)"), TEXT("Thu, 09 Apr 2026")), Release(TEXT("Viewer 4.11.3 Released (Update)"), TEXT("Tue, 24 Mar 2026")),
					   Release(TEXT("Viewer 4.11.2 Released (Update)"), TEXT("Fri, 13 Mar 2026")),
					   Article(TEXT("Training in VR at scale"), TEXT("Mon, 02 Mar 2026"), TEXT("How large teams roll out headset training.")),
					   Release(TEXT("Viewer 4.11.0 Released (Update)"), TEXT("Wed, 18 Feb 2026")),
					   Article(TEXT("Catalogs explained"), TEXT("Tue, 03 Feb 2026"), TEXT("Group models into catalogs and share them at once.")),
					   Release(TEXT("Viewer 4.10.0 Released (Update)"), TEXT("Thu, 15 Jan 2026")),
					   Article(TEXT("Collaboration tips"), TEXT("Mon, 05 Jan 2026"), TEXT("Five habits for smoother sessions.")),
					   Release(TEXT("Viewer 4.9.0 Released (Update)"), TEXT("Wed, 10 Dec 2025")),
					   Article(TEXT("Year in review"), TEXT("Mon, 22 Dec 2025"), TEXT("What changed in the viewer this year.")),
					   Article(TEXT("360 video scenes"), TEXT("Tue, 18 Nov 2025"), TEXT("Bring panoramic footage into your library.")),
					   Article(TEXT("Offline copies"), TEXT("Thu, 30 Oct 2025"), TEXT("Keep models on the device for sites without a network."))},
		Changelog);

	DefaultLaunchLanguages = FVornicNewPortalLaunchLanguages();
	DefaultLaunchLanguages.WrittenLanguages = PreviewLanguages(12);
	DefaultLaunchLanguages.VoiceLanguages = PreviewLanguages(30);
	DefaultLaunchLanguages.DownloadedVoiceLanguages = {TEXT("English"), TEXT("French"), TEXT("Spanish"), TEXT("Chinese")};
	FVornicNewPortalLaunchLanguages ForFactory;
	ForFactory.WrittenLanguages = {TEXT("English"), TEXT("Arabic"), TEXT("French"), TEXT("German"), TEXT("Spanish")};
	LaunchLanguagesByItem.Add(TEXT("demo-2"), ForFactory);
	FVornicNewPortalLaunchLanguages ForHarbour;
	ForHarbour.VoiceLanguages = {TEXT("English"), TEXT("Arabic"), TEXT("French"), TEXT("German"), TEXT("Spanish"), TEXT("Chinese"), TEXT("Japanese"),
		TEXT("Korean")};
	ForHarbour.DownloadedVoiceLanguages = {TEXT("English"), TEXT("German")};
	LaunchLanguagesByItem.Add(TEXT("demo-4"), ForHarbour);
	FVornicNewPortalLaunchLanguages ForLab;
	ForLab.WrittenLanguages = {TEXT("English")};
	ForLab.VoiceLanguages = {TEXT("English"), TEXT("Arabic"), TEXT("Japanese")};
	ForLab.DownloadedVoiceLanguages = {TEXT("English")};
	LaunchLanguagesByItem.Add(TEXT("demo-5"), ForLab);
	SetSignedIn(false);
}
