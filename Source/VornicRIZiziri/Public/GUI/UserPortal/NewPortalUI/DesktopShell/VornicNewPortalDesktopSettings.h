// The settings window: a scrim, a dialog frame with a sidebar of categories and a content column
// whose pages sit in a switcher (one per category, built once). It never talks to services: the root
// pushes data through the setters and the window reports changes as named settings
// (OnSettingChanged), the General page's record and the two name/value lists.
#pragma once

#include "CoreMinimal.h"
// Complete types for the reflected widget fields.
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/Slider.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPinBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalSelect.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalProfilePanel.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopSettings.generated.h"

class UTexture2D;
class UWidget;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSettingsChanged, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSettingsGeneralApplied, const FVornicNewPortalGeneralSettings&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSettingsListApplied, const TArray<FVornicNewPortalKeyValue>&);
DECLARE_MULTICAST_DELEGATE(FVornicSettingsClosed);

// The window's categories, in sidebar and page order.
enum class EVornicNewPortalSettingsCategory : uint8
{
	General = 0,
	User = 1,
	Avatar = 2,
	UserInterface = 3,
	OpenAI = 4,
	DeviceAttributes = 5,
	Pairing = 6,
	About = 7,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopSettings : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	static constexpr int32 NumCategories = 8;
	static FString CategoryLabel(EVornicNewPortalSettingsCategory Category);
	// Offered to this user: signed-in categories need a sign-in; pairing never on a phone or in VR.
	bool IsCategoryAvailable(EVornicNewPortalSettingsCategory Category) const;
	// The category Open shows for a request (General for one that is not offered).
	EVornicNewPortalSettingsCategory ResolveCategory(EVornicNewPortalSettingsCategory Category) const;
	// A category by its English name or its number ("About", "userinterface", "3"); General otherwise.
	static EVornicNewPortalSettingsCategory CategoryFromName(const FString& Name);

	void Open(EVornicNewPortalSettingsCategory Category);
	// Category 0 is General, 3 the user interface.
	void Open(int32 InCategory) { Open(static_cast<EVornicNewPortalSettingsCategory>(FMath::Clamp(InCategory, 0, NumCategories - 1))); }
	void SelectCategory(EVornicNewPortalSettingsCategory Category);
	void RebuildCategoryButtons();
	// Collapses the window and raises OnClosed (through the close guard when one is set).
	void RequestClose();
	// The same without the guard (the compact back button and the tour replay).
	void CloseNow();
	void Close() { RequestClose(); }
	bool IsOpen() const { return GetVisibility() == ESlateVisibility::Visible; }
	TFunction<void(TFunction<void()>)> CloseGuard;
	void SetSignedIn(bool bInSignedIn);
	// The setting a control changed (raises OnSettingChanged).
	void ChangeSetting(const FString& Name, const FString& Value) { OnSettingChanged.Broadcast(Name, Value); }
	int32 GetCategory() const { return static_cast<int32>(CurrentCategory); }

	// One row of a page: a bold label, an optional subtitle and a trailing control, a rule below.
	UVerticalBox* BuildSettingRow(const FString& Label, const FString& Subtitle, UWidget* Control, bool bNoDivider, UTextBlock** OutSubtitle = nullptr);
	// A sample row (no commit handler, in no row array); its remove raises "<Kind>.Remove".
	void AddKeyValueRow(UVerticalBox* Box, const FString& Kind, const FString& Key, const FString& Value);
	// The preview's placeholder rows: one key row and two attribute rows (the real lists start empty).
	void AddSampleRows();

	// ---- General page ----
	void SetGeneralSettings(const FVornicNewPortalGeneralSettings& Settings);
	// The General page's record from its state, with the trimmed branding field and no apply request.
	FVornicNewPortalGeneralSettings BuildAppliedSettings() const;
	// The record with the last applied branding id and no apply request, raised on OnGeneralSettingsApplied.
	void RaiseAppliedSettings();
	void RaiseGeneralSettings() { RaiseAppliedSettings(); }
	// The branding Apply button (and Enter in its field): the typed id, with the apply request.
	void HandleBrandingApply();
	UFUNCTION()
	void HandleBrandingIdCommitted(const FText& Text, ETextCommit::Type CommitType);
	void HandleFpsPositionSelected(int32 Index);
	// The segment clicks (each does nothing for the selected value).
	void HandleGraphicsSegment(const FString& Name);
	void HandleSplatSegment(const FString& Name);
	void HandleStereoOutputSegment(int32 Index);
	void HandleStereoMirrorSegment(int32 Index);
	void HandleStereoPanelSegment(int32 Index);
	void HandleMobileShadowSegment(int32 Index);
	void HandleShowFpsToggled(bool bOn);
	void HandleStereoscopicToggled(bool bOn);
	void RebuildGraphicsSegments();
	void RebuildSplatSegments();
	void RebuildStereoscopicOutputSegments();
	void RebuildStereoscopicMirrorSegments();
	void RebuildStereoscopicPanelSegments();
	void RebuildMobileShadowSegments();
	void UpdateDeviceGraphicsInfo();
	// "Low".."Ultra" and "Auto" through the string table; any other name unchanged.
	static FString GraphicsLevelLabel(const FString& Name);
	// The index of the selected segment of a box (-1 when none is).
	int32 SelectedSegmentIndex(const UHorizontalBox* Box) const;
	// Clicks the segment at Index of a box as the user would.
	void ClickSegment(UHorizontalBox* Box, int32 Index);

	// ---- Language and microphone menus ----
	void SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& CurrentCode);
	void SetMicDevices(const TArray<FString>& Devices, const FString& Selected);
	UFUNCTION()
	void HandleLanguageChipClicked();
	UFUNCTION()
	void HandleMicChipClicked();
	// The menu anchors' content providers: the menus' contents, built when they open.
	UFUNCTION()
	UWidget* HandleGetLanguageMenu();
	UFUNCTION()
	UWidget* HandleGetMicMenu();
	void ChooseLanguage(int32 Index);
	void ChooseMic(int32 Index);
	void ApplyLanguageChipFlag();
	// A culture code that may name a flag asset: letters, digits, "_" and "-" only (after lower-casing).
	static bool IsFlagCode(const FString& Code);
	bool IsLanguageMenuOpen() const { return LanguageMenuAnchor && LanguageMenuAnchor->IsMenuOpen(); }
	bool IsMicMenuOpen() const { return MicMenuAnchor && MicMenuAnchor->IsMenuOpen(); }

	// ---- User interface page ----
	UFUNCTION()
	void HandleFontScaleChanged(float Value);
	UFUNCTION()
	void HandleFontScaleCommitted();
	void HandleThemeClicked(bool bLight);
	void HandleQuickActionsToggled(bool bOn);
	// "%d%%" of Scale x 100, halves up.
	static FString FontScalePercent(float Scale);
	// At least one and at most six fractional digits, trailing zeros dropped.
	static FString FormatFontScale(float Scale);

	// ---- User and avatar pages ----
	void SetAccount(const FString& Name);
	void SetAccountEmail(const FString& Email);
	void SetAboutMe(const FString& Text);
	void SetUserPhoto(UTexture2D* Photo);
	void SetAvatars(const TArray<FVornicNewPortalAvatarOption>& List);
	void SetLeftHands(const TArray<FVornicNewPortalAvatarOption>& List);
	void SetRightHands(const TArray<FVornicNewPortalAvatarOption>& List);
	UFUNCTION()
	void HandleAboutMeCommitted(const FText& Text, ETextCommit::Type CommitType);
	// The upper-cased first character of a name (empty for an empty name).
	static FString InitialLetter(const FString& Name);

	// ---- AI key page ----
	// Kept for the key field only (a password field); never written to a log or an event.
	void SetOpenAIKey(const FString& Key);
	UFUNCTION()
	void HandleOpenAIKeyCommitted(const FText& Text, ETextCommit::Type CommitType);
	UFUNCTION()
	void HandleOpenAIKeyChanged(const FText& Text);
	void HandleOpenAIClear();
	void ApplyOpenAIClearVisibility();
	bool HasOpenAIKey() const { return !OpenAIKey.IsEmpty(); }

	// ---- About page ----
	// The version line's number: the project version, else the engine's build version.
	static FString ViewerVersion();
	void HandleReplayTour();
	static constexpr int32 NumAboutLinks = 7;
	static constexpr int32 HelpGuideLink = NumAboutLinks;
	// The address a link opens (0..6 in button order, HelpGuideLink the help guide), read from the
	// [VornicNewPortal] section of the game settings at each click; empty when unset or not http(s).
	static FString AboutLinkAddress(int32 Link);
	// Opens a link's address; the system browser when unset.
	TFunction<void(const FString&)> OpenAddress;
	void OpenAboutLink(int32 Link);

	// ---- Enterprise keys and device attributes: one editable row per entry ----
	void SetEnterpriseKeys(const TArray<FVornicNewPortalKeyValue>& List);
	void AddEnterpriseKeyRow(const FVornicNewPortalKeyValue& Row);
	UFUNCTION()
	void HandleEnterpriseKeyCommitted(const FText& Text, ETextCommit::Type CommitType);
	void ApplyEnterpriseKeys();
	void SetDeviceAttributes(const TArray<FVornicNewPortalKeyValue>& List);
	void AddDeviceAttributeRow(const FVornicNewPortalKeyValue& Row);
	UFUNCTION()
	void HandleDeviceAttributeCommitted(const FText& Text, ETextCommit::Type CommitType);
	void ApplyDeviceAttributes();

	// ---- Pairing: four one-digit boxes, the pair button and the paired devices ----
	void HandlePinChanged(int32 Index, const FString& Text);
	UFUNCTION()
	void HandlePin0Changed(const FText& Text);
	UFUNCTION()
	void HandlePin1Changed(const FText& Text);
	UFUNCTION()
	void HandlePin2Changed(const FText& Text);
	UFUNCTION()
	void HandlePin3Changed(const FText& Text);
	// Backspace in an empty box: the previous box is emptied.
	void HandlePinStepBack(int32 Index);
	void ApplyPinPlaceholders();
	void UpdatePairButton();
	bool IsPairReady() const;
	UFUNCTION()
	void HandlePairClicked();
	void NotifyPairSucceeded();
	void SetPairedDevices(const TArray<FVornicNewPortalPairedDevice>& List);
	void RebuildPairedList();
	void BeginRename(int32 Index);
	UFUNCTION()
	void HandlePairRenameCommitted(const FText& Text, ETextCommit::Type CommitType);
	void RemovePairedDevice(int32 Index);

	FVornicSettingsChanged OnSettingChanged;
	FVornicSettingsGeneralApplied OnGeneralSettingsApplied;
	FVornicSettingsListApplied OnEnterpriseKeysApplied;
	FVornicSettingsListApplied OnDeviceAttributesApplied;
	FVornicSettingsClosed OnClosed;

	// Set by the root before the tree is built: the full-screen compact layout.
	bool bCompactOverlays = false;
	bool bSignedIn = true;
	EVornicNewPortalSettingsCategory CurrentCategory = EVornicNewPortalSettingsCategory::General;

	// General page state.
	FVornicNewPortalGeneralSettings GeneralSettings;
	FString SelectedGraphicsLevel = TEXT("High");
	bool bGraphicsAutomatic = true;
	FString SelectedSplatQuality = TEXT("High");
	int32 MobileShadowMode = 0;
	int32 FpsPositionIndex = 0;
	int32 StereoscopicOutputIndex = 0;
	bool bMirrorDoneByViewer = false;
	int32 StereoscopicPanelIndex = 0;
	// Menus.
	FString UILanguageCode = TEXT("en");
	FString UILanguageName = TEXT("English");
	TArray<FVornicNewPortalLanguageOption> Languages;
	TArray<FString> MicDevices;
	FString SelectedMic;
	// User pages.
	FString AccountName;
	FString AccountEmail;
	FString AboutMe;
	TArray<FVornicNewPortalAvatarOption> AvatarOptions;
	TArray<FVornicNewPortalAvatarOption> LeftHandOptions;
	TArray<FVornicNewPortalAvatarOption> RightHandOptions;
	// Devices.
	TArray<FVornicNewPortalPairedDevice> PairedDevices;
	int32 RenamingIndex = -1;
	TArray<FVornicNewPortalKeyValue> EnterpriseKeys;
	TArray<FVornicNewPortalKeyValue> DeviceAttributeList;
	int32 PairSucceededCount = 0;

	// Frame.
	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* CategoryButtonsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PageTitleText = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PageSwitcher = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* CloseButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* BackButton = nullptr;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalTextButton*> CategoryButtons;

	// General page.
	UPROPERTY(Transient)
	UWidget* GraphicsRow = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* GraphicsSegments = nullptr;
	UPROPERTY(Transient)
	UWidget* DeviceGraphicsInfo = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DeviceGraphicsAANote = nullptr;
	UPROPERTY(Transient)
	UWidget* DeviceGraphicsRestartButton = nullptr;
	UPROPERTY(Transient)
	UWidget* VRWalkingRow = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* VRWalkingToggle = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* TouchToggle = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* ShowFPSToggle = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* StereoscopicToggle = nullptr;
	UPROPERTY(Transient)
	UWidget* TouchRow = nullptr;
	UPROPERTY(Transient)
	UWidget* StereoscopicRow = nullptr;
	UPROPERTY(Transient)
	UTextBlock* StereoscopicSubtitle = nullptr;
	UPROPERTY(Transient)
	UWidget* StereoscopicOutputRow = nullptr;
	UPROPERTY(Transient)
	UWidget* StereoscopicMirrorRow = nullptr;
	UPROPERTY(Transient)
	UWidget* StereoscopicPanelRow = nullptr;
	UPROPERTY(Transient)
	UWidget* MobileShadowRow = nullptr;
	UPROPERTY(Transient)
	UWidget* BrandingRow = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* StereoscopicOutputSegments = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* StereoscopicMirrorSegments = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* StereoscopicPanelSegments = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* MobileShadowSegments = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* SplatSegments = nullptr;
	// The frame-counter corner: the four corners in corner order.
	UPROPERTY(Transient)
	UVornicNewPortalSelect* FpsPositionSelect = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* BrandingInput = nullptr;

	// Menus.
	UPROPERTY(Transient)
	UVornicNewPortalMenuAnchor* LanguageMenuAnchor = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalMenuAnchor* MicMenuAnchor = nullptr;
	UPROPERTY(Transient)
	UImage* LanguageFlagImage = nullptr;
	UPROPERTY(Transient)
	UTextBlock* LanguageChipText = nullptr;
	UPROPERTY(Transient)
	UButton* LanguageChip = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* MicChip = nullptr;
	// The rows of the open menus, in option order (their clicks choose).
	UPROPERTY(Transient)
	TArray<UButton*> LanguageMenuRows;
	UPROPERTY(Transient)
	TArray<UButton*> MicMenuRows;

	// User interface page.
	UPROPERTY(Transient)
	USlider* FontScaleSlider = nullptr;
	UPROPERTY(Transient)
	UTextBlock* FontScaleValueText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* DarkThemeButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* LightThemeButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* QuickActionsToggle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* QuickActionsSubtitle = nullptr;

	// User and avatar pages.
	UPROPERTY(Transient)
	UTextBlock* EmailLabel = nullptr;
	UPROPERTY(Transient)
	UTextBlock* UserPhotoInitial = nullptr;
	UPROPERTY(Transient)
	UImage* UserPhotoImage = nullptr;
	UPROPERTY(Transient)
	UTexture2D* UserPhotoTexture = nullptr;
	UPROPERTY(Transient)
	UMultiLineEditableTextBox* AboutMeInput = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalProfilePanel* ProfilePanel = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalProfilePanel* AvatarPanel = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* PhotoUploadButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* PhotoRemoveButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* ChangePasswordButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* UserSaveButton = nullptr;

	// AI key page.
	UPROPERTY(Transient)
	UEditableTextBox* OpenAIKeyInput = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* OpenAIClearBtn = nullptr;

	// About page.
	UPROPERTY(Transient)
	UTextBlock* VersionText = nullptr;
	UPROPERTY(Transient)
	TArray<UWidget*> AboutLinkButtons;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* HelpButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* ReplayTourButton = nullptr;

	// Enterprise keys and device attributes.
	UPROPERTY(Transient)
	UVerticalBox* KeysRowsBox = nullptr;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> KeyNameInputs;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> KeySecretInputs;
	UPROPERTY(Transient)
	TArray<UWidget*> KeyRowFrames;
	TArray<int32> KeyRowIds;
	UPROPERTY(Transient)
	UVerticalBox* AttributesRowsBox = nullptr;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> AttrNameInputs;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> AttrValueInputs;
	UPROPERTY(Transient)
	TArray<UWidget*> AttrRowFrames;

	// Pairing.
	UPROPERTY(Transient)
	TArray<UVornicNewPortalPinBox*> PinInputs;
	UPROPERTY(Transient)
	TArray<UTextBlock*> PinPlaceholders;
	UPROPERTY(Transient)
	UButton* PairButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* PairButtonIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PairButtonLabel = nullptr;
	UPROPERTY(Transient)
	UWidget* PairSuccessRow = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* PairedListBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* PairRenameInput = nullptr;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	FString UniqueName();
	UEditableTextBox* NewField(const FString& Hint, const FString& Text, const TCHAR* Name = nullptr);
	// A toolkit text button in one of its looks, with an optional leading glyph; a click runs OnClick.
	// Its options (glow, wrapping, label colour) may be set until it is added to a shown panel.
	UVornicNewPortalTextButton* NewLookButton(const FString& Label, EVornicNewPortalTextButtonVariant Variant, int32 FontSize, const FMargin& Padding,
		TFunction<void()> OnClick, const FName& Glyph = NAME_None, float Height = 0.f, const TCHAR* Name = nullptr);
	// A plain ghost-look button whose content the caller adds (the rows of the language and
	// microphone menus).
	UButton* NewMenuRowButton();
	UWidget* NewHorizontalRule(float Strength);
	// A titled group: title, a segment frame around Segments, a rule. Returns the group.
	UVerticalBox* NewSegmentGroup(const FString& Title, UHorizontalBox*& OutSegments, const TCHAR* BoxName);
	// Rebuilds a segment box: equal-width buttons, the selected one in the primary look.
	void FillSegments(UHorizontalBox* Box, const TArray<FString>& Labels, int32 Selected, float Height, TFunction<void(int32)> OnPick);
	UVornicNewPortalToggle* NewToggle(bool bInitial, TFunction<void(bool)> OnChange);
	// The frame of a name/value row: a rounded border around a horizontal box; the box is returned too.
	UWidget* NewRowFrame(UHorizontalBox*& OutRow);
	// The Danger-look icon button of a row ("x" for a key/value row, "trash-2" for a paired device).
	void NewRemoveButton(UHorizontalBox* Row, TFunction<void()> OnRemove, const FName& Glyph = TEXT("x"), float GlyphSize = 13.f);
	// A header row (title or note, then an Add button) and the box of rows under it; the box.
	UVerticalBox* AddRowsSection(UVerticalBox* Page, const FString& Title, bool bNote, const TCHAR* BoxName, const FString& AddText, TFunction<void()> OnAdd);
	void BuildSidebar(UHorizontalBox* Body);
	void BuildContentColumn(UHorizontalBox* Body);
	UWidget* BuildGeneralPage();
	UWidget* BuildLanguageDropdown();
	UWidget* BuildMicDropdown();
	UWidget* BuildFpsPositionSelect();
	UWidget* BuildUserPage();
	UWidget* BuildAvatarPage();
	UWidget* BuildUserInterfacePage();
	UWidget* BuildOpenAIPage();
	UWidget* BuildEnterpriseKeysPage();
	UWidget* BuildDeviceAttributesPage();
	UWidget* BuildPairingPage();
	UWidget* BuildAboutPage();
	void ApplyGeneralVisibility();
	void ApplyUserPhoto();

	FString OpenAIKey;
	// Set while the window changes a digit box itself (its changed event then does nothing).
	bool bSuppressPinEvents = false;
	int32 ButtonSerial = 0;
	// Each segment box's selected index, for tests and the rebuild.
	TMap<const UHorizontalBox*, int32> SegmentSelection;
	TMap<const UHorizontalBox*, TArray<UVornicNewPortalTextButton*>> SegmentButtons;
};
