// The desktop portal's root widget: the shell (top bar, library toolbar, grid, inspector), every
// modal, drawer, popover and toast as layers above it, the tour and external popup layers, the
// library data the controllers push, and the channels on which the user's actions leave the root.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Input/Reply.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopRoot.generated.h"

class UBorder;
class UCanvasPanel;
class UOverlay;
class UTextBlock;
class UTexture2D;
class UWidgetSwitcher;
class UVornicNewPortalDesktopTopBar;
class UVornicNewPortalDesktopToolbar;
class UVornicNewPortalDesktopModelGrid;
class UVornicNewPortalDesktopInspector;
class UVornicNewPortalDesktopInspectorRail;
class UVornicNewPortalDesktopDetailModal;
class UVornicNewPortalDesktopAccountPopover;
class UVornicNewPortalDesktopSettings;
class UVornicNewPortalDesktopProfileModal;
class UVornicNewPortalDesktopNotifPopover;
class UVornicNewPortalDesktopNotifModal;
class UVornicNewPortalDesktopPeopleDrawer;
class UVornicNewPortalDesktopAuthModal;
class UVornicNewPortalDesktopShareModal;
class UVornicNewPortalDesktopUpdatesModal;
class UVornicNewPortalDesktopLaunchModePicker;
class UVornicNewPortalDesktopLoadingOverlay;
class UVornicNewPortalDesktopCollabLobby;
class UVornicNewPortalDesktopEditModelModal;
class UVornicNewPortalDesktopUrlLauncherModal;
class UVornicNewPortalDesktopConnectModal;
class UVornicNewPortalDesktopAddContactModal;
class UVornicNewPortalDesktopGroupModal;
class UVornicNewPortalDesktopChangePasswordModal;
class UVornicNewPortalDesktopOrgSelectModal;
class UVornicNewPortalDesktopJoinCollabModal;
class UVornicNewPortalMenuAnchor;

// Channels: one event per kind of user action.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRootGeneralSettings, const FVornicNewPortalGeneralSettings&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRootKeyValues, const TArray<FVornicNewPortalKeyValue>&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRootText, const FString&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicRootNamed, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE(FVornicRootSignal);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicRootTwoTexts, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicRootPeopleAction, const FVornicNewPortalPeopleAction&);

// The language lists used when an item starts.
using FVornicNewPortalLaunchLanguagesByItem = TMap<FString, FVornicNewPortalLaunchLanguages>;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopRoot : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// The root that was laid out last, or null when it is gone.
	static UVornicNewPortalDesktopRoot* GetActivePortalRoot();

	// --- Virtual operations (the compact root replaces them) ---
	virtual void SetAccount(const FString& Name, const FString& Org);
	virtual void SetLoadingIcon(UTexture2D* Texture);
	virtual void SetUserPhoto(UTexture2D* Photo);
	virtual void SetNotifications(const TArray<FVornicNewPortalNotification>& List);
	virtual void OpenChatWith(const FString& Key);
	virtual void SetPeopleData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
		const TArray<FVornicNewPortalConversation>& InConversations);
	virtual void SetChatHistory(const FString& Key, const TArray<FVornicNewPortalChatMessage>& Messages);
	virtual void AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message);
	virtual void BuildShell(UOverlay* RootOverlay);
	virtual void RefreshTabsUI();
	virtual void RefreshSignedInUI() {}
	virtual void OnLibraryContextRefreshed() {}
	virtual bool UsePairingLogin() const { return false; }
	virtual bool UseCompactOverlays() const { return false; }
	virtual void RefreshBreadcrumbUI(const TArray<FString>& Names) { (void)Names; }

	// --- Structure ---
	bool IsAnyOverlayOpen() const;
	void HostTourOverlay(UUserWidget* Widget);
	void SetLogo(UTexture2D* Texture);
	void SetServerName(const FString& Name);
	// Whether the web service at Address answers: the server badge's tooltip says so, and an empty
	// library says that it cannot be reached rather than that there are no models.
	void SetServiceReachable(bool bReachable, const FString& Address);
	int32 GetShellChildCount() const { return ShellChildCount; }

	// --- Overlays, popups and toasts ---
	void ShowToast(const FString& Text);
	void ShowConfirmation(const FString& Title, const FString& Message, const FString& ConfirmLabel, TFunction<void()> ConfirmAction, const FName& Icon,
		EVornicNewPortalConfirmTone Tone, const FString& CancelLabel, TFunction<void()> CancelAction);
	void SetConfirmationDontShowAgain(TFunction<void(bool)> Callback);
	void ShowInfo(const FString& Title, const FString& Message, const FString& ButtonLabel, EVornicNewPortalConfirmTone Tone,
		TFunction<void()> ConfirmAction, const FName& Icon);
	void ShowLoading(const FString& Caption, bool bShowProgress);
	void SetLoadingProgress(float Fraction);
	void HideLoading();
	void ShowAnchoredPopup(UVornicNewPortalMenuAnchor* Anchor, UUserWidget* Content);
	void CloseAnchoredPopup();
	// The scrim under an anchored popup was pressed: closes the popup; the press is taken.
	FReply HandlePopupScrimPressed(const FGeometry& Geometry, const FPointerEvent& MouseEvent);
	// Moves the widget into the external popup layer (filling it) and shows the layer; false for a
	// null or dying widget, or without the layer.
	bool HostExternalPopup(UUserWidget* Widget);
	// Takes the widget out of the external popup layer; the layer collapses once empty.
	void RemoveExternalPopup(UUserWidget* Widget);
	bool IsPopupLayerVisible() const;
	int32 NumHostedPopups() const;
	bool IsCollabLobbyExpanded() const;

	// --- Events, settings and routing ---
	void HandleTabChanged(EVornicNewPortalTab Tab);
	void HandleOrgTabChanged(const FString& Id);
	void HandleSearchChanged(const FString& Text);
	void HandleBreadcrumbClicked(int32 Index);
	void HandleViewModeChosen(EVornicNewPortalViewMode Mode);
	void HandleSortOrderChosen(int32 Code);
	void HandleGroupingChosen(int32 Code);
	void HandleListColumnClicked(int32 Column);
	void HandleInspectorCollapsePressed();
	void HandleRailExpandPressed();
	void SetViewMode(EVornicNewPortalViewMode Mode);
	void SetSortOrder(int32 Code);
	void SetGrouping(int32 Code);
	void SetInspectorCollapsed(bool bCollapsed);
	void SetCourseMode(bool bEnabled);
	void SetSignedIn(bool bInSignedIn);
	FString TabTitle(EVornicNewPortalTab Tab) const;
	FString LibraryRootTitle() const;
	void OpenSettingsGeneral();
	void OpenSettingsUserInterface();
	bool IsSettingsOpen() const;
	void HandleSettingChanged(const FString& Name, const FString& Value);
	void RoutePeopleEvent(const FString& Name, const FString& Payload);
	void EnsureFavoritesLoaded();
	void SaveFavorites() const;
	void ToggleFavorite(const FVornicNewPortalItemData& Item);

	// --- Library grid ---
	void SetTabItems(EVornicNewPortalTab Tab, const TArray<FVornicNewPortalItemData>& Items);
	void SetOrganizationTabs(const TArray<FVornicNewPortalOrgTab>& Tabs);
	void SetOrgTabItems(const FString& OrgTabId, const TArray<FVornicNewPortalItemData>& Items);
	void SetCatalogItems(const FString& CatalogGuid, const TArray<FVornicNewPortalItemData>& Items);
	void ClearLibraryCaches();
	void UpdateThumbnailForImage(const FString& ImageId, UTexture2D* Texture);
	void UpdateCollabPickerModels();
	void RefreshGrid();
	// The list the grid shows now (after the search, sort, grouping and favourites).
	const TArray<FVornicNewPortalItemData>& GetShownItems() const { return ShownItems; }

	// --- Selection, item actions and versions ---
	void HandleItemAction(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action);
	void ShowItemDetails(const FVornicNewPortalItemData& Item);
	void OpenSharedItem(const FVornicNewPortalItemData& Item);
	void HandleSelectionChanged(const FVornicNewPortalItemData& Item);
	void HandleSelectionCleared();
	void ClearItemSelection();
	void HandleVersionSelected(const FVornicNewPortalItemData& Item, int32 Index);
	void SetItemVersionSelection(const FString& Guid, int32 Index);
	void HandleItemRemoved(const FString& Guid);
	void OpenEditModal(const FVornicNewPortalItemData& Item, const TArray<FString>& ItemCatalogGuids, bool bShowInMain,
		const TArray<FString>& ExcludedCatalogGuids);
	void OpenAddModelModal(const FVornicNewPortalItemData& Item, UTexture2D* Preview);
	void SetEditModalPreview(UTexture2D* Texture);
	void SetEditModalDefaultThumbnails(UTexture2D* ModelThumbnail, UTexture2D* CatalogThumbnail);
	bool ShowOwnedTab();
	void RequestAddModel();
	void RequestNewCatalog();
	void SelectDefaultTab();
	void ResetTabSelection();
	bool SelectItemByGuid(const FString& Guid);
	bool EnsureTourSelection();
	void ApplySharePreselection(const FString& Guid, const TArray<FString>& PeopleIds, const TArray<FString>& GroupIds, bool bFlag);
	void SetSelectedItemSharedWith(const FString& Guid, const TArray<FString>& Names, const TArray<FString>& Guids, const TArray<bool>& IsGroup);

	// --- Data pushed to the screens ---
	void SetAccountEmail(const FString& Email);
	void SetUserAbout(const FString& About);
	void SetProfileAvatars(const TArray<FVornicNewPortalAvatarOption>& Avatars, const TArray<FVornicNewPortalAvatarOption>& LeftHands,
		const TArray<FVornicNewPortalAvatarOption>& RightHands);
	void SetOrganizations(const TArray<FString>& Names) { Organizations = Names; }
	void ShowOrganizationSelect();
	void SetGeneralSettings(const FVornicNewPortalGeneralSettings& Settings);
	void SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& Current);
	void SetMicDevices(const TArray<FString>& Names, const FString& Current);
	void SetPairedDevices(const TArray<FVornicNewPortalPairedDevice>& Devices);
	void SetEnterpriseKeys(const TArray<FVornicNewPortalKeyValue>& Keys);
	void SetDeviceAttributes(const TArray<FVornicNewPortalKeyValue>& Attributes);
	void SetOpenAIKey(const FString& Key);
	void NotifyPairSucceeded();
	void OpenCollabLobby(const FVornicNewPortalItemData& Item);
	void CloseCollabLobby();
	void SetCollabModel(const FVornicNewPortalItemData& Item);
	void SetCollaborationData(const TArray<FVornicNewPortalCollabParticipant>& Participants, const TArray<FVornicNewPortalChatMessage>& Messages,
		const FString& InviteLink);
	void SetCollabActive(bool bActive);
	void SetCollabReachable(bool bReachable);
	// Passed to the lobby as they come (the lobby keeps them; nothing happens before it is built).
	void SetCollabLanguages(const TArray<FVornicNewPortalLanguageOption>& WrittenOptions, const TArray<FVornicNewPortalLanguageOption>& VoiceOptions,
		const FString& WrittenChoice, const FString& VoiceChoice, bool bLoading);
	void SetCollabVRAvailable(bool bAvailable);
	void SetCollabLaunchMode(bool bVR, bool bMR);
	void SetCollabIsHost(bool bHost);
	void SetCollabStartEnabled(bool bEnabled);
	void SetCollabVersionBlocked(bool bBlocked);
	void SetCollabParticipantLimit(int32 Limit);
	// An empty text hides the status; a percent of 0 or more adds the memory tooltip.
	void SetCollabServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent);
	void SetCollabAudio(const TArray<FVornicNewPortalAudioDevice>& Inputs, const TArray<FVornicNewPortalAudioDevice>& Outputs);
	void SetCollabAudioToggles(bool bMicrophone, bool bSpeaker);
	void OpenJoinCollab(const FString& Host);
	void SetJoinCollabError(const FString& Message);
	void SetQrScanAvailable(bool bAvailable);
	void SetUpdatesData(const TArray<FVornicNewPortalUpdateItem>& Feed, const FVornicNewPortalUpdateChangelog& Changelog);
	void ShowUpdatesAndNews(bool bUpdates);
	void OpenLaunchLanguages(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action, const FVornicNewPortalLaunchLanguages& Languages);
	// Progress of the voice-model download a download key names ("item|language").
	void SetLaunchVoiceProgress(const FString& DownloadKey, float Fraction);
	void ClearLaunchVoiceProgress(const FString& DownloadKey);

	// --- Preview data ---
	// Fills a new root with a fixed offline sample of everything the portal shows.
	void FillDemoData();

	// --- Channels ---
	FVornicRootGeneralSettings OnGeneralSettingsApplied;
	FVornicRootKeyValues OnEnterpriseKeysApplied;
	FVornicRootKeyValues OnDeviceAttributesApplied;
	FVornicRootText OnOrganizationSelected;
	FVornicRootText OnNotificationClicked;
	FVornicRootNamed OnAuthEvent;
	FOnVornicNewPortalShareRequested OnShareRequested;
	FOnVornicNewPortalShareRequested OnInviteToSession;
	FOnVornicNewPortalItemSelected OnShareOpened;
	FOnVornicNewPortalItemSelected OnInviteOpened;
	FOnVornicNewPortalItemSelected OnItemSelected;
	FOnVornicNewPortalUnshareRequested OnUnshareRequested;
	FVornicRootNamed OnUpdatesEvent;
	FOnVornicNewPortalItemLaunchLanguages OnLaunchStart;
	FVornicRootNamed OnLaunchEvent;
	FVornicRootNamed OnCollabEvent;
	FOnVornicNewPortalModelEdited OnModelEdited;
	FVornicRootNamed OnEditEvent;
	FVornicRootText OnLaunchUrl;
	// The launch-mode picker's choice (mode name, link), raised before the link opens.
	FVornicRootTwoTexts OnLaunchModeChosen;
	// A guest asked to join (name, e-mail), raised before the collaboration event.
	FVornicRootTwoTexts OnGuestJoinRequested;
	FVornicRootSignal OnConfirmationClosed;
	FVornicRootSignal OnScanQrRequested;
	FVornicRootSignal OnConnectComputerRequested;
	FVornicRootText OnConnectLocalPackage;
	FVornicRootText OnLocalPackagePin;
	FVornicRootSignal OnOpenLocalPackageWithCopy;
	FVornicRootSignal OnOpenLocalPackageWithoutCopy;
	FVornicRootSignal OnConnectClosed;
	FVornicRootTwoTexts OnChangePassword;
	FVornicRootNamed OnPeopleEvent;
	FVornicRootPeopleAction OnPeopleAction;
	FOnVornicNewPortalItemAction OnItemAction;
	FOnVornicNewPortalVersionSelected OnVersionSelected;
	FVornicRootSignal OnAddModelRequested;
	FVornicRootSignal OnUrlLauncherOpened;
	FVornicRootSignal OnNewCatalogRequested;
	FVornicRootSignal OnWindowCloseRequested;
	FVornicRootNamed OnSettingChanged;
	FVornicRootSignal OnUIRestyle;
	// The settings window closed.
	FVornicRootSignal OnSettingsClosed;

	// --- Widgets ---
	UPROPERTY(Transient)
	UCanvasPanel* PopupCanvas = nullptr;
	UPROPERTY(Transient)
	UOverlay* ExternalPopupLayer = nullptr;
	UPROPERTY(Transient)
	UOverlay* TourLayer = nullptr;
	UPROPERTY(Transient)
	UUserWidget* ActivePopupContent = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopTopBar* TopBar = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopToolbar* Toolbar = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopModelGrid* Grid = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* InspectorSwitcher = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopInspector* Inspector = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopInspectorRail* InspectorRail = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopDetailModal* DetailModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopAccountPopover* AccountPopover = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopSettings* SettingsOverlay = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopProfileModal* ProfileModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopNotifPopover* NotifPopover = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopNotifModal* NotifModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopPeopleDrawer* PeopleDrawer = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopAuthModal* AuthModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopShareModal* ShareModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopConfirmModal* ConfirmModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopUpdatesModal* UpdatesModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopLaunchLangModal* LaunchLangModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopLaunchModePicker* LaunchModePicker = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopLoadingOverlay* LoadingOverlay = nullptr;
	UPROPERTY(Transient)
	UBorder* ToastHost = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ToastText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopCollabLobby* CollabLobby = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopEditModelModal* EditModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopUrlLauncherModal* UrlLauncher = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopConnectModal* ConnectModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopAddContactModal* AddContactModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopGroupModal* GroupModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopChangePasswordModal* ChangePasswordModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopOrgSelectModal* OrgSelectModal = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopJoinCollabModal* JoinCollabModal = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BrandingLogo = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BrandingLoadingIcon = nullptr;
	UPROPERTY(Transient)
	UTexture2D* AccountPhoto = nullptr;

	// --- Library view state ---
	TMap<EVornicNewPortalTab, TArray<FVornicNewPortalItemData>> TabItems;
	TArray<FVornicNewPortalOrgTab> OrgTabs;
	TMap<FString, TArray<FVornicNewPortalItemData>> OrgTabItems;
	TMap<FString, TArray<FVornicNewPortalItemData>> CatalogItems;
	EVornicNewPortalTab ActiveTab = EVornicNewPortalTab::MyModels;
	FString ActiveOrgTabId;
	bool bCourseMode = false;
	TArray<FVornicNewPortalItemData> CatalogStack;
	FString SearchQuery;
	int32 SortOrder = 0;
	int32 Grouping = 0;
	TSet<FString> FavoriteGuids;
	TMap<FString, int32> VersionSelections;
	FVornicNewPortalItemData SelectedItem;
	bool bHasSelection = false;
	bool bSignedIn = false;
	EVornicNewPortalViewMode ViewMode = EVornicNewPortalViewMode::Grid;
	bool bInspectorCollapsed = true;
	bool bTabChosenByUser = false;
	bool bFavoritesLoaded = false;

	// --- Other state ---
	FString ServerName;
	bool bServiceUnreachable = false;
	FString ServiceAddress;
	// Raises an item action for the sub-controllers; the preview, which has none, says that it
	// cannot do it (ShowPreviewOnly).
	void RaiseItemAction(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action);
	void ShowPreviewOnly();
	bool bPreviewData = false;
	bool bQrScanAvailable = false;
	// Which modal asked for the last QR scan: 0 the link launcher, 1 the connect-to-computer modal.
	uint8 QrScanRequester = 0;
	bool bCollabActive = false;
	TFunction<UTexture2D*(const FString&)> ResolveItemImage;
	FVornicNewPortalLaunchLanguagesByItem LaunchLanguagesByItem;
	FVornicNewPortalLaunchLanguages DefaultLaunchLanguages;

	// --- Data pushed by the controller ---
	TArray<FVornicNewPortalCollabParticipant> CollabParticipants;
	TArray<FVornicNewPortalChatMessage> CollabChatMessages;
	FString CollabInviteLink;
	TArray<FString> Organizations;
	TArray<FVornicNewPortalNotification> Notifications;
	TArray<FVornicNewPortalContact> Contacts;
	TArray<FVornicNewPortalGroup> Groups;
	TArray<FVornicNewPortalConversation> Conversations;
	FString AccountName = TEXT("User");
	FString AccountOrg;
	FString AccountEmail;
	FString UserAbout;
	TArray<FVornicNewPortalAvatarOption> AvatarOptions;
	TArray<FVornicNewPortalAvatarOption> LeftHandOptions;
	TArray<FVornicNewPortalAvatarOption> RightHandOptions;
	TArray<FVornicNewPortalPairedDevice> PairedDevices;
	FVornicNewPortalGeneralSettings GeneralSettings;
	TArray<FVornicNewPortalLanguageOption> Languages;
	FString CurrentLanguage;
	TArray<FString> MicDevices;
	FString CurrentMic;
	TArray<FVornicNewPortalKeyValue> EnterpriseKeys;
	TArray<FVornicNewPortalKeyValue> DeviceAttributes;
	// The user's key for the AI provider: passed to the settings window only, never logged.
	FString OpenAIKey;
	TArray<FVornicNewPortalUpdateItem> UpdatesFeed;
	FVornicNewPortalUpdateChangelog UpdatesChangelog;

protected:
	void BuildLayout() override;
	void BuildOverlays(UOverlay* RootOverlay);
	// The library column (toolbar over grid) and the inspector switcher (inspector, rail), made and
	// wired for a shell to place.
	class UVerticalBox* BuildLibraryColumn(float SidePadding);
	// Makes and wires the toolbar (its compact variant when asked) and the grid, unplaced.
	// The toolbar and the grid, and the inspector with its rail, made for the compact shell or not.
	void CreateLibraryWidgets(bool bCompact);
	UWidgetSwitcher* BuildInspectorSwitcher(float InspectorWidth, float RailWidth, bool bCompact = false);
	// Clears every unread flag, pushes the list again and tells the service.
	void MarkAllNotificationsRead();

private:
	template <typename T>
	T* CreateLayer(UOverlay* RootOverlay);
	// The list the open catalog, organisation tab or library tab holds; null when there is none.
	const TArray<FVornicNewPortalItemData>* CurrentSourceList() const;
	void ApplySelectionToInspector(const FVornicNewPortalItemData& Item, bool bHas);
	void ApplyInspectorSwitch();
	void StartPreviewUpload(const FVornicNewPortalItemData& Item);
	void ShowSampleInvitation(const FVornicNewPortalItemData& Item);
	void ConfirmLogOut();

	int32 ShellChildCount = 0;
	TWeakObjectPtr<UVornicNewPortalMenuAnchor> ActivePopupAnchor;
	FTimerHandle ToastTimer;
	FTimerHandle UploadPreviewTimer;
	TArray<FVornicNewPortalItemData> ShownItems;
	// The item and action the launch-language dialog was opened for.
	FVornicNewPortalItemData PendingLaunchItem;
	EVornicNewPortalItemAction PendingLaunchAction = EVornicNewPortalItemAction::LaunchPrimary;
};
