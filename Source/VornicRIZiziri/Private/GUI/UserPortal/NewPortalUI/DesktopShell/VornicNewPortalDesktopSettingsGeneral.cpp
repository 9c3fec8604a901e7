/*
 * Builds the General page of the portal's desktop settings window and keeps its controls in step
 * with one settings record. SetGeneralSettings copies an incoming record into the selection
 * members, then rebuilds the segments, toggles, chips and row visibility from them. In the other
 * direction, a user's choice updates its member or toggle, and RaiseAppliedSettings has
 * BuildAppliedSettings gather the whole state into a fresh record and broadcasts it through
 * OnGeneralSettingsApplied. The language and microphone menus are created when their anchors ask
 * for content. BuildGeneralPage creates the widgets first and replays the stored values into them
 * last, so setters may run before the page exists.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Stereo/VornicStereoscopicMode.h"
#include "System/VornicDeviceGraphics.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalButtonLooks.h"
#include "Widgets/SWidget.h"
#include "VornicNewPortalDesktopSettingsShared.h"

namespace VornicNewPortalDesktopSettingsGeneral
{

	// The order is the stored numbering: Low is 0 and Ultra is 3. Graphics quality uses all four
	// entries and splat quality the first three, so reordering would change what a stored level
	// means.
	const TCHAR* const GraphicsLevels[] = {TEXT("Low"), TEXT("Medium"), TEXT("High"), TEXT("Ultra")};

	// The position of Name among the first Count levels (exact match), or Fallback.
	int32 LevelIndex(const FString& Name, int32 Count, int32 Fallback)
	{
		// Count narrows the search, so "Ultra" with a Count of 3 is not found and gives Fallback,
		// while "High" gives 2.
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (Name.Equals(GraphicsLevels[Index], ESearchCase::CaseSensitive))
			{
				return Index;
			}
		}
		return Fallback;
	}

	// The reverse of LevelIndex. An index out of range is pulled to the nearest level: with a
	// Count of 3, index 3 gives "High" and -1 gives "Low". Count must be at least 1.
	FString LevelName(int32 Index, int32 Count)
	{
		return GraphicsLevels[FMath::Clamp(Index, 0, Count - 1)];
	}

	// A locale's flag: the lower-cased code names the asset, and only a plain code may.
	FSlateBrush MakeLocaleFlagBrush(const FString& Code)
	{
		if (!UVornicNewPortalDesktopSettings::IsFlagCode(Code))
		{
			return FSlateBrush();
		}
		return FVornicNewPortalStyle::LocaleFlagBrush(Code.ToLower());
	}

	// A brush built by default has no resource object, so this also tells callers that
	// MakeLocaleFlagBrush turned the code down.
	bool HasImage(const FSlateBrush& Brush)
	{
		return Brush.GetResourceObject() != nullptr;
	}

	// Maps a stored FPS position to its label. Position 0 is the top right corner, handled by the
	// default case, and not the top left, which is 1.
	FString CornerLabel(int32 Index)
	{
		switch (FMath::Clamp(Index, 0, 3))
		{
		case 1:
			return VornicNewPortalLoc(TEXT("TopLeft"), TEXT("Top left"));
		case 2:
			return VornicNewPortalLoc(TEXT("BottomRight"), TEXT("Bottom right"));
		case 3:
			return VornicNewPortalLoc(TEXT("BottomLeft"), TEXT("Bottom left"));
		default:
			return VornicNewPortalLoc(TEXT("TopRight"), TEXT("Top right"));
		}
	}
}

// Accepts letters a to z, digits, underscore and hyphen, compared after lower-casing. "pt-BR"
// passes as "pt-br"; "en/us" fails at the slash, and an empty code fails at once.
bool UVornicNewPortalDesktopSettings::IsFlagCode(const FString& Code)
{
	if (Code.IsEmpty())
	{
		return false;
	}
	for (TCHAR Char : Code.ToLower())
	{
		const bool bAllowed = (Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('0') && Char <= TEXT('9')) || Char == TEXT('_') || Char == TEXT('-');
		if (!bAllowed)
		{
			return false;
		}
	}
	return true;
}

// ---- Record ----

FString UVornicNewPortalDesktopSettings::GraphicsLevelLabel(const FString& Name)
{
	// The listed words are stored names that stay the same in every language; only the label shown
	// is localized. A name outside the list comes back unchanged as its own label.
	for (const TCHAR* Word : {TEXT("Low"), TEXT("Medium"), TEXT("High"), TEXT("Ultra"), TEXT("Auto")})
	{
		if (Name.Equals(Word, ESearchCase::CaseSensitive))
		{
			return VornicNewPortalLoc(Word, Word);
		}
	}
	return Name;
}

// Collects the page's present state into a new record without changing any member. Values the user
// can edit come from the selection members and widgets; what the page merely displays or depends
// on is carried over from GeneralSettings.
FVornicNewPortalGeneralSettings UVornicNewPortalDesktopSettings::BuildAppliedSettings() const
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	FVornicNewPortalGeneralSettings Record;
	// The fallback is read from the newly constructed record, so a name that matches no level
	// leaves that record's default in place.
	Record.GraphicsLevel = LevelIndex(SelectedGraphicsLevel, 4, Record.GraphicsLevel);
	Record.SplatQuality = LevelIndex(SelectedSplatQuality, 3, Record.SplatQuality);
	// A toggle that has not been created counts as off, here and for the other toggles below.
	Record.bVRWalkEnabled = VRWalkingToggle && VRWalkingToggle->IsChecked();
	Record.bTouchscreenEnabled = TouchToggle && TouchToggle->IsChecked();
	Record.bShowFPS = ShowFPSToggle && ShowFPSToggle->IsChecked();
	Record.FpsPosition = FpsPositionIndex;
	// Availability has no control on the page, so it is passed on from the last record received.
	Record.bStereoscopicAvailable = GeneralSettings.bStereoscopicAvailable;
	Record.StereoscopicOutput = StereoscopicOutputIndex;
	Record.bStereoMirrorDoneByViewer = bMirrorDoneByViewer;
	Record.StereoMirroredPanel = StereoscopicPanelIndex;
	// Availability comes first, so a toggle left on cannot report stereo as enabled while the last
	// record says it is unavailable.
	Record.bStereoscopicEnabled = Record.bStereoscopicAvailable && StereoscopicToggle && StereoscopicToggle->IsChecked();
	Record.MobileShadow = MobileShadowMode;
	Record.bDeviceGraphicsAvailable = GeneralSettings.bDeviceGraphicsAvailable;
	// The page offers Auto only when device graphics are available. Otherwise the local flag has
	// no meaning for the user, and the received value is passed back untouched.
	Record.bGraphicsAutomatic = GeneralSettings.bDeviceGraphicsAvailable ? bGraphicsAutomatic : GeneralSettings.bGraphicsAutomatic;
	Record.AutomaticGraphicsLevel = GeneralSettings.AutomaticGraphicsLevel;
	Record.AutomaticGraphicsReason = GeneralSettings.AutomaticGraphicsReason;
	Record.CurrentMSAASamples = GeneralSettings.CurrentMSAASamples;
	Record.BaseMSAASamples = GeneralSettings.BaseMSAASamples;
	Record.NextLaunchMSAASamples = GeneralSettings.NextLaunchMSAASamples;
	Record.bCanRestartApp = GeneralSettings.bCanRestartApp;
	Record.UILanguage = UILanguageCode;
	Record.DefaultMic = SelectedMic;
	Record.BrandingId = VornicSettingsWindowShared::Trimmed(BrandingInput);
	return Record;
}

// The common exit for changes other than a branding apply. Callers must update their member or
// toggle first, because the record is built from those at this moment.
void UVornicNewPortalDesktopSettings::RaiseAppliedSettings()
{
	FVornicNewPortalGeneralSettings Record = BuildAppliedSettings();
	// Typing in the branding field alone sends nothing: only Apply and Enter send a new id.
	Record.bApplyBranding = false;
	// BuildAppliedSettings took the id from the text field, so the stored one is put back. With
	// "12" stored and "123" typed but not applied, changing a toggle still sends "12".
	Record.BrandingId = GeneralSettings.BrandingId;
	OnGeneralSettingsApplied.Broadcast(Record);
}

void UVornicNewPortalDesktopSettings::HandleBrandingApply()
{
	FVornicNewPortalGeneralSettings Record = BuildAppliedSettings();
	Record.bApplyBranding = true;
	// Stored before the broadcast, so later calls to RaiseAppliedSettings carry the newly applied
	// id and not the earlier one.
	GeneralSettings.BrandingId = Record.BrandingId;
	OnGeneralSettingsApplied.Broadcast(Record);
}

void UVornicNewPortalDesktopSettings::HandleBrandingIdCommitted(const FText& /*Text*/, ETextCommit::Type CommitType)
{
	// The text box also commits when it loses focus, and that must not apply a half-typed id.
	if (CommitType == ETextCommit::OnEnter)
	{
		HandleBrandingApply();
	}
}

// Loads a record into the page without broadcasting it. Members are set even where the matching
// widget is still null; BuildGeneralPage relies on that when it replays the stored record into new
// widgets.
void UVornicNewPortalDesktopSettings::SetGeneralSettings(const FVornicNewPortalGeneralSettings& Record)
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	using namespace VornicSettingsWindowShared;
	GeneralSettings = Record;
	// These three selections must be set before the rebuilds below, which read them to find the
	// highlighted segment and to decide on the anti-aliasing note.
	SelectedGraphicsLevel = LevelName(Record.GraphicsLevel, 4);
	bGraphicsAutomatic = Record.bGraphicsAutomatic;
	SelectedSplatQuality = LevelName(Record.SplatQuality, 3);
	RebuildSplatSegments();
	RebuildGraphicsSegments();
	if (VRWalkingToggle)
	{
		VRWalkingToggle->SetChecked(Record.bVRWalkEnabled, false);
	}
	if (ShowFPSToggle)
	{
		ShowFPSToggle->SetChecked(Record.bShowFPS, false);
	}
	// The clamp matches the four options given to the select, so a stored 9 becomes 3, the bottom
	// left corner.
	FpsPositionIndex = FMath::Clamp(Record.FpsPosition, 0, 3);
	if (FpsPositionSelect)
	{
		FpsPositionSelect->SetSelectedIndex(FpsPositionIndex);
	}
	ShowIf(FpsPositionSelect, Record.bShowFPS);
	if (TouchToggle)
	{
		TouchToggle->SetChecked(Record.bTouchscreenEnabled, false);
	}
	if (StereoscopicToggle)
	{
		StereoscopicToggle->SetChecked(Record.bStereoscopicEnabled, false);
	}
	// An empty note leaves the present subtitle in place, which is the built-in text until some
	// record brings a note.
	if (StereoscopicSubtitle && !Record.StereoscopicNote.IsEmpty())
	{
		StereoscopicSubtitle->SetText(FText::FromString(Record.StereoscopicNote));
	}
	// There are two segments, so any positive value selects the second and anything else the
	// first: 5 becomes 1 and -1 becomes 0.
	StereoscopicOutputIndex = Record.StereoscopicOutput > 0 ? 1 : 0;
	RebuildStereoscopicOutputSegments();
	bMirrorDoneByViewer = Record.bStereoMirrorDoneByViewer;
	RebuildStereoscopicMirrorSegments();
	StereoscopicPanelIndex = Record.StereoMirroredPanel > 0 ? 1 : 0;
	RebuildStereoscopicPanelSegments();
	// Three choices exist, numbered in the order of the labels in RebuildMobileShadowSegments.
	MobileShadowMode = FMath::Clamp(Record.MobileShadow, 0, 2);
	RebuildMobileShadowSegments();
	ApplyGeneralVisibility();
	UpdateDeviceGraphicsInfo();
	// A record without a language keeps the current one. The language list is passed back to
	// itself, so only the code, name, font and flag can change.
	if (!Record.UILanguage.IsEmpty())
	{
		SetLanguages(Languages, Record.UILanguage);
	}
	// An empty name is kept as empty and merely shown as "Default", so the label never ends up in
	// the record as a device name.
	SelectedMic = Record.DefaultMic;
	if (MicChip)
	{
		MicChip->SetLabel(SelectedMic.IsEmpty() ? VornicNewPortalLoc(TEXT("Default"), TEXT("Default")) : SelectedMic);
	}
	// This replaces whatever is in the field, including an id that was typed but not applied.
	if (BrandingInput)
	{
		BrandingInput->SetText(FText::FromString(Record.BrandingId));
	}
}

// Decides the conditional rows from GeneralSettings, so that member must be assigned first. The VR
// walking row is not handled here; BuildGeneralPage settles it from the platform.
void UVornicNewPortalDesktopSettings::ApplyGeneralVisibility()
{
	using namespace VornicSettingsWindowShared;
	const FVornicNewPortalGeneralSettings& Record = GeneralSettings;
	const bool bMobile = FVornicNewPortalStyle::IsMobilePlatform();
	ShowIf(StereoscopicRow, Record.bStereoscopicAvailable);
	// The output, mirror and panel groups need stereo to be both available and switched on, while
	// the toggle's own row needs only availability.
	const bool bStereoGroups = Record.bStereoscopicAvailable && Record.bStereoscopicEnabled;
	ShowIf(StereoscopicOutputRow, bStereoGroups);
	ShowIf(StereoscopicMirrorRow, bStereoGroups);
	ShowIf(StereoscopicPanelRow, bStereoGroups);
	// Touch is offered as a choice on desktop only, so a mobile platform hides the row even if the
	// record reports a touchscreen.
	ShowIf(TouchRow, Record.bTouchscreenAvailable && !bMobile);
	ShowIf(MobileShadowRow, Record.bMobileShadowAvailable);
	// Desktop always shows graphics quality; mobile shows it only when device graphics settings
	// exist.
	ShowIf(GraphicsRow, !bMobile || Record.bDeviceGraphicsAvailable);
	ShowIf(BrandingRow, Record.bBrandingAvailable);
}

// ---- Segments ----

void UVornicNewPortalDesktopSettings::RebuildGraphicsSegments()
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	if (!GraphicsSegments)
	{
		return;
	}
	// With Auto offered, it takes position 0 and moves the levels up by one: "High" is segment 3
	// instead of 2. Names holds the actual order, so positions are never compared with level
	// numbers.
	const bool bAuto = GeneralSettings.bDeviceGraphicsAvailable;
	TArray<FString> Names;
	if (bAuto)
	{
		Names.Add(TEXT("Auto"));
	}
	for (const TCHAR* Level : GraphicsLevels)
	{
		Names.Add(Level);
	}
	// Stays -1, with no segment selected, if the stored name matches none of the names.
	int32 Selected = -1;
	if (bAuto && bGraphicsAutomatic)
	{
		Selected = 0;
	}
	else
	{
		// Starts after Auto when it is present, since Auto is decided by bGraphicsAutomatic and
		// not by the level name.
		for (int32 Index = bAuto ? 1 : 0; Index < Names.Num(); ++Index)
		{
			if (Names[Index].Equals(SelectedGraphicsLevel, ESearchCase::IgnoreCase))
			{
				Selected = Index;
			}
		}
	}
	TArray<FString> Labels;
	for (const FString& Name : Names)
	{
		Labels.Add(GraphicsLevelLabel(Name));
	}
	// The handler captures a copy of Names, because this local array is gone by the time of a
	// click. The copy also ties each index to the order that was on show.
	FillSegments(GraphicsSegments, Labels, Selected, FVornicNewPortalStyle::IsMobilePlatform() ? 36.f : 0.f,
		[this, Names](int32 Index) { HandleGraphicsSegment(Names[Index]); });
	// The anti-aliasing note depends on the same selection, so it is refreshed with the segments.
	UpdateDeviceGraphicsInfo();
}

// Applies a clicked segment by its stored name, not its label. A click that changes nothing
// returns before the rebuild and the broadcast.
void UVornicNewPortalDesktopSettings::HandleGraphicsSegment(const FString& Name)
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	const bool bAutoOffered = GeneralSettings.bDeviceGraphicsAvailable;
	if (Name == TEXT("Auto"))
	{
		if (!bAutoOffered || bGraphicsAutomatic)
		{
			return;
		}
		bGraphicsAutomatic = true;
		// Automatic mode still has a concrete level behind it. With an AutomaticGraphicsLevel of
		// 2, the name becomes "High", and BuildAppliedSettings sends that level together with the
		// automatic flag.
		SelectedGraphicsLevel = LevelName(GeneralSettings.AutomaticGraphicsLevel, 4);
		// Must come before the rebuild: in automatic mode UpdateDeviceGraphicsInfo compares this
		// value with the current sample count to decide whether a restart is needed.
		GeneralSettings.NextLaunchMSAASamples = GeneralSettings.BaseMSAASamples;
		RebuildGraphicsSegments();
		RaiseAppliedSettings();
		return;
	}
	// Leaving automatic mode counts as a change even when the level stays the same. If Auto has
	// settled on High, clicking High fixes that level and still has to be sent.
	const bool bChange = (bAutoOffered && bGraphicsAutomatic) || !Name.Equals(SelectedGraphicsLevel, ESearchCase::IgnoreCase);
	if (!bChange)
	{
		return;
	}
	// Name refers to a string owned by the click handler, so it is copied before the rebuild and
	// not read after it.
	SelectedGraphicsLevel = Name;
	bGraphicsAutomatic = false;
	RebuildGraphicsSegments();
	RaiseAppliedSettings();
}

// Shows the restart note when the anti-aliasing now selected differs from what is running. It
// reads the level name and the automatic flag, so both must be up to date before the call.
void UVornicNewPortalDesktopSettings::UpdateDeviceGraphicsInfo()
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	using namespace VornicSettingsWindowShared;
	if (!GeneralSettings.bDeviceGraphicsAvailable)
	{
		ShowIf(DeviceGraphicsInfo, false);
		return;
	}
	// The fallback of 1 is Medium, used if the level name is not one of the four.
	const int32 Level = LevelIndex(SelectedGraphicsLevel, 4, 1);
	// Automatic mode uses the count held in the record. A fixed level has its count worked out
	// from that level's anti-aliasing setting and the base count.
	const int32 Samples = bGraphicsAutomatic
		? GeneralSettings.NextLaunchMSAASamples
		: FVornicDeviceGraphicsSettings::MSAASamples(FVornicDeviceGraphicsSettings::ForLevel(Level).AntiAliasingLevel(), GeneralSettings.BaseMSAASamples);
	// With 4 samples running, a choice that gives 2 shows the note, and going back to one that
	// gives 4 hides it again.
	const bool bDiffers = Samples != GeneralSettings.CurrentMSAASamples;
	if (DeviceGraphicsAANote)
	{
		DeviceGraphicsAANote->SetText(FText::FromString(GeneralSettings.bCanRestartApp
				? VornicNewPortalLoc(TEXT("VRAntiAliasingRestart"), TEXT("Anti-aliasing changes apply the next time the viewer starts."))
				: VornicNewPortalLoc(TEXT("DeviceGraphicsReopen"), TEXT("To finish applying this quality level, close the viewer completely and open it again."))));
	}
	ShowIf(DeviceGraphicsAANote, bDiffers);
	ShowIf(DeviceGraphicsInfo, bDiffers);
	// The note can appear without the button: where the app cannot restart itself, the text asks
	// the user to close and reopen it.
	ShowIf(DeviceGraphicsRestartButton, bDiffers && GeneralSettings.bCanRestartApp);
}

void UVornicNewPortalDesktopSettings::RebuildSplatSegments()
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	TArray<FString> Labels;
	int32 Selected = -1;
	// Splat quality stops at High, matching the Count of 3 used when its name is turned into an
	// index and back.
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Labels.Add(GraphicsLevelLabel(GraphicsLevels[Index]));
		if (SelectedSplatQuality.Equals(GraphicsLevels[Index], ESearchCase::IgnoreCase))
		{
			Selected = Index;
		}
	}
	// The handler can index GraphicsLevels directly because the table outlives the page and no
	// extra segment shifts the positions.
	FillSegments(SplatSegments, Labels, Selected, 0.f, [this](int32 Index) { HandleSplatSegment(GraphicsLevels[Index]); });
}

void UVornicNewPortalDesktopSettings::HandleSplatSegment(const FString& Name)
{
	if (Name.Equals(SelectedSplatQuality, ESearchCase::IgnoreCase))
	{
		return;
	}
	SelectedSplatQuality = Name;
	RebuildSplatSegments();
	RaiseAppliedSettings();
}

void UVornicNewPortalDesktopSettings::RebuildStereoscopicOutputSegments()
{
	// Index 0 is the stereo-camera output, 1 the second output (the controller maps them so).
	const TArray<FString> Labels = {FVornicStereoscopicMode::DescribeOutput(EVornicStereoOutput::StereoCamera).ToString(),
		FVornicStereoscopicMode::DescribeOutput(EVornicStereoOutput::QuadBuffer).ToString()};
	FillSegments(StereoscopicOutputSegments, Labels, StereoscopicOutputIndex, 0.f, [this](int32 Index) { HandleStereoOutputSegment(Index); });
}

void UVornicNewPortalDesktopSettings::HandleStereoOutputSegment(int32 Index)
{
	if (Index == StereoscopicOutputIndex)
	{
		return;
	}
	StereoscopicOutputIndex = Index;
	RebuildStereoscopicOutputSegments();
	RaiseAppliedSettings();
}

void UVornicNewPortalDesktopSettings::RebuildStereoscopicMirrorSegments()
{
	// The order carries meaning: 0 is correction by the screen and 1 by the viewer.
	// HandleStereoMirrorSegment turns the index back into the flag with Index == 1.
	const TArray<FString> Labels = {VornicNewPortalLoc(TEXT("StereoMirrorByScreen"), TEXT("Done by the screen")),
		VornicNewPortalLoc(TEXT("StereoMirrorByViewer"), TEXT("Done by RIZiziri"))};
	FillSegments(StereoscopicMirrorSegments, Labels, bMirrorDoneByViewer ? 1 : 0, 0.f, [this](int32 Index) { HandleStereoMirrorSegment(Index); });
}

void UVornicNewPortalDesktopSettings::HandleStereoMirrorSegment(int32 Index)
{
	const bool bByViewer = Index == 1;
	if (bByViewer == bMirrorDoneByViewer)
	{
		return;
	}
	bMirrorDoneByViewer = bByViewer;
	RebuildStereoscopicMirrorSegments();
	RaiseAppliedSettings();
}

void UVornicNewPortalDesktopSettings::RebuildStereoscopicPanelSegments()
{
	const TArray<FString> Labels = {VornicNewPortalLoc(TEXT("StereoPanelLeft"), TEXT("Left panel")), VornicNewPortalLoc(TEXT("StereoPanelRight"), TEXT("Right panel"))};
	FillSegments(StereoscopicPanelSegments, Labels, StereoscopicPanelIndex, 0.f, [this](int32 Index) { HandleStereoPanelSegment(Index); });
}

void UVornicNewPortalDesktopSettings::HandleStereoPanelSegment(int32 Index)
{
	if (Index == StereoscopicPanelIndex)
	{
		return;
	}
	StereoscopicPanelIndex = Index;
	RebuildStereoscopicPanelSegments();
	RaiseAppliedSettings();
}

void UVornicNewPortalDesktopSettings::RebuildMobileShadowSegments()
{
	// The label order defines MobileShadowMode: 0 is scene based, 1 enabled and 2 disabled. It
	// must agree with the clamp in SetGeneralSettings.
	const TArray<FString> Labels = {VornicNewPortalLoc(TEXT("SceneBased"), TEXT("Scene based")), VornicNewPortalLoc(TEXT("Enabled"), TEXT("Enabled")),
		VornicNewPortalLoc(TEXT("Disabled"), TEXT("Disabled"))};
	FillSegments(MobileShadowSegments, Labels, MobileShadowMode, 36.f, [this](int32 Index) { HandleMobileShadowSegment(Index); });
}

void UVornicNewPortalDesktopSettings::HandleMobileShadowSegment(int32 Index)
{
	if (Index == MobileShadowMode)
	{
		return;
	}
	MobileShadowMode = Index;
	RebuildMobileShadowSegments();
	RaiseAppliedSettings();
}

// Unlike the segment handlers, this does not compare with the previous index, so a call with the
// same corner still broadcasts.
void UVornicNewPortalDesktopSettings::HandleFpsPositionSelected(int32 Index)
{
	FpsPositionIndex = FMath::Clamp(Index, 0, 3);
	if (FpsPositionSelect)
	{
		FpsPositionSelect->SetSelectedIndex(FpsPositionIndex);
	}
	RaiseAppliedSettings();
}

void UVornicNewPortalDesktopSettings::HandleShowFpsToggled(bool bOn)
{
	// The record takes the FPS state from ShowFPSToggle and not from bOn, so the toggle must
	// already hold its new state when this handler runs.
	RaiseAppliedSettings();
	VornicSettingsWindowShared::ShowIf(FpsPositionSelect, bOn);
}

void UVornicNewPortalDesktopSettings::HandleStereoscopicToggled(bool bOn)
{
	using namespace VornicSettingsWindowShared;
	// The groups follow the toggle directly, as GeneralSettings still holds the value from the
	// last record. They change before the broadcast, so a listener that answers with
	// SetGeneralSettings has the final say.
	ShowIf(StereoscopicOutputRow, bOn);
	ShowIf(StereoscopicMirrorRow, bOn);
	ShowIf(StereoscopicPanelRow, bOn);
	RaiseAppliedSettings();
}

// ---- Menus ----

void UVornicNewPortalDesktopSettings::SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& CurrentCode)
{
	Languages = Options;
	UILanguageCode = CurrentCode;
	// Codes match regardless of case. If none matches, for example while the list is empty,
	// UILanguageName keeps its previous value.
	for (const FVornicNewPortalLanguageOption& Option : Options)
	{
		if (Option.Code.Equals(CurrentCode, ESearchCase::IgnoreCase))
		{
			UILanguageName = Option.Label;
			break;
		}
	}
	if (LanguageChipText)
	{
		LanguageChipText->SetText(FText::FromString(UILanguageName));
		// The font follows the language's own code, since its name may need a script that the
		// interface font does not cover.
		LanguageChipText->SetFont(FVornicNewPortalStyle::FontForCulture(UILanguageCode, 12.f, TEXT("Bold")));
	}
	ApplyLanguageChipFlag();
}

// Shows the flag for the current UILanguageCode, so the code must be set before the call.
void UVornicNewPortalDesktopSettings::ApplyLanguageChipFlag()
{
	if (!LanguageFlagImage)
	{
		return;
	}
	const FSlateBrush Brush = VornicNewPortalDesktopSettingsGeneral::MakeLocaleFlagBrush(UILanguageCode);
	if (VornicNewPortalDesktopSettingsGeneral::HasImage(Brush))
	{
		LanguageFlagImage->SetBrush(Brush);
		// Visible but ignored by hit testing, so a click on the flag reaches the chip button
		// beneath it.
		LanguageFlagImage->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	else
	{
		// Collapsed takes up no space, so a language without a flag leaves no gap before its name.
		LanguageFlagImage->SetVisibility(ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopSettings::SetMicDevices(const TArray<FString>& Devices, const FString& Selected)
{
	MicDevices = Devices;
	SelectedMic = Selected;
	if (MicChip)
	{
		MicChip->SetLabel(Selected.IsEmpty() ? VornicNewPortalLoc(TEXT("Default"), TEXT("Default")) : Selected);
	}
}

void UVornicNewPortalDesktopSettings::HandleLanguageChipClicked()
{
	if (LanguageMenuAnchor)
	{
		// Opening makes the anchor ask HandleGetLanguageMenu for its content, through the binding
		// made in BuildLanguageDropdown.
		LanguageMenuAnchor->ToggleOpen(true);
	}
}

void UVornicNewPortalDesktopSettings::HandleMicChipClicked()
{
	if (MicMenuAnchor)
	{
		MicMenuAnchor->ToggleOpen(true);
	}
}

// Builds the whole menu anew on each request, so the rows and the check mark match the current
// list and language. Returns null if one of the main containers cannot be created.
UWidget* UVornicNewPortalDesktopSettings::HandleGetLanguageMenu()
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	LanguageMenuRows.Reset();
	UVornicNewPortalMenuHost* Host = CreateWidget<UVornicNewPortalMenuHost>(this, UVornicNewPortalMenuHost::StaticClass());
	USizeBox* Size = NewWidget<USizeBox>();
	UBorder* Card = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 12.f, FVornicNewPortalStyle::Border(0.12f), 1.f, FMargin(7.f));
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	UVerticalBox* List = NewWidget<UVerticalBox>(TEXT("SettingsLanguageMenu"));
	if (!Host || !Size || !Card || !Scroll || !List)
	{
		return nullptr;
	}
	Host->Content = Size;
	Size->SetMinDesiredWidth(240.f);
	// Caps the height so that a long language list scrolls inside the card.
	Size->SetMaxDesiredHeight(320.f);
	Size->SetContent(Card);
	Card->SetContent(Scroll);
	AddTo(Scroll, List);
	for (int32 Index = 0; Index < Languages.Num(); ++Index)
	{
		const FVornicNewPortalLanguageOption& Option = Languages[Index];
		const bool bChosen = Option.Code.Equals(UILanguageCode, ESearchCase::IgnoreCase);
		UButton* Row = NewMenuRowButton();
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		if (!Row || !Line)
		{
			// Skipping a row does not disturb the others, because each handler uses the option's
			// index and not the row's position in the menu.
			continue;
		}
		const FSlateBrush Flag = MakeLocaleFlagBrush(Option.Code);
		if (HasImage(Flag))
		{
			if (UImage* FlagImage = NewWidget<UImage>())
			{
				FlagImage->SetBrush(Flag);
				AddTo(Line, FlagImage, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
			}
		}
		if (UTextBlock* Name = NewText(Option.Label, 12.f, bChosen ? FVornicNewPortalStyle::Text1() : FVornicNewPortalStyle::Text4(), TEXT("Bold")))
		{
			Name->SetFont(FVornicNewPortalStyle::FontForCulture(Option.Code, 12.f, TEXT("Bold")));
			// A language's own name reads in its own order, whatever the interface's direction.
			Name->SetFlowDirectionPreference(EFlowDirectionPreference::LeftToRight);
			AddTo(Line, Name, HAlign_Left, VAlign_Center, FMargin(0.f), 1.f);
		}
		if (bChosen)
		{
			AddTo(Line, NewIcon(TEXT("check"), 13.f, FVornicNewPortalStyle::Accent(), TEXT("SettingsLanguageCheck")), HAlign_Right, VAlign_Center,
				FMargin(10.f, 0.f, 0.f, 0.f));
		}
		Row->AddChild(Line);
		// The slot exists only once the line has been added to the button, so padding and
		// alignment are set after AddChild.
		if (UButtonSlot* Slot = Cast<UButtonSlot>(Line->Slot))
		{
			Slot->SetPadding(FMargin(11.f, 9.f));
			// The line must fill the button for the name to take the spare width and push the
			// check mark to the right edge.
			Slot->SetHorizontalAlignment(HAlign_Fill);
		}
		// Captures the index and not the Option reference, which would dangle if SetLanguages
		// replaced the list while the menu was open.
		UVornicNewPortalClickProxy::Bind(this, Row, [this, Index]() { ChooseLanguage(Index); });
		AddTo(List, Row, HAlign_Fill, VAlign_Top);
		LanguageMenuRows.Add(Row);
	}
	return Host;
}

void UVornicNewPortalDesktopSettings::ChooseLanguage(int32 Index)
{
	// The list may have become shorter since the row was built, so the index is checked again
	// before use.
	if (!Languages.IsValidIndex(Index))
	{
		return;
	}
	UILanguageCode = Languages[Index].Code;
	UILanguageName = Languages[Index].Label;
	if (LanguageChipText)
	{
		LanguageChipText->SetText(FText::FromString(UILanguageName));
		LanguageChipText->SetFont(FVornicNewPortalStyle::FontForCulture(UILanguageCode, 12.f, TEXT("Bold")));
	}
	ApplyLanguageChipFlag();
	if (LanguageMenuAnchor)
	{
		// The menu is told to close before the broadcast, so listeners do not run with it still
		// waiting for a choice.
		LanguageMenuAnchor->Close();
	}
	RaiseAppliedSettings();
}

// Same pattern as the language menu, with plain device names as rows and no scroll box or height
// limit.
UWidget* UVornicNewPortalDesktopSettings::HandleGetMicMenu()
{
	MicMenuRows.Reset();
	UVornicNewPortalMenuHost* Host = CreateWidget<UVornicNewPortalMenuHost>(this, UVornicNewPortalMenuHost::StaticClass());
	USizeBox* Size = NewWidget<USizeBox>();
	UBorder* Card = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 12.f, FVornicNewPortalStyle::Border(0.12f), 1.f, FMargin(7.f));
	UVerticalBox* List = NewWidget<UVerticalBox>(TEXT("SettingsMicMenu"));
	if (!Host || !Size || !Card || !List)
	{
		return nullptr;
	}
	Host->Content = Size;
	Size->SetMinDesiredWidth(240.f);
	Size->SetContent(Card);
	Card->SetContent(List);
	// With no devices the menu holds a single line of text and no buttons, so there is nothing to
	// choose.
	if (MicDevices.IsEmpty())
	{
		AddTo(List, NewText(VornicNewPortalLoc(TEXT("NoMicrophonesFound"), TEXT("No microphones found")), 12.f, FVornicNewPortalStyle::Text6(), TEXT("Regular"),
						TEXT("SettingsNoMicrophones")),
			HAlign_Left, VAlign_Top, FMargin(11.f, 9.f));
		return Host;
	}
	for (int32 Index = 0; Index < MicDevices.Num(); ++Index)
	{
		const bool bChosen = MicDevices[Index].Equals(SelectedMic, ESearchCase::IgnoreCase);
		UButton* Row = NewMenuRowButton();
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		if (!Row || !Line)
		{
			continue;
		}
		AddTo(Line, NewText(MicDevices[Index], 12.f, bChosen ? FVornicNewPortalStyle::Text1() : FVornicNewPortalStyle::Text4(), TEXT("Bold")), HAlign_Left, VAlign_Center, FMargin(0.f), 1.f);
		if (bChosen)
		{
			AddTo(Line, NewIcon(TEXT("check"), 13.f, FVornicNewPortalStyle::Accent(), TEXT("SettingsMicCheck")), HAlign_Right, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
		}
		Row->AddChild(Line);
		if (UButtonSlot* Slot = Cast<UButtonSlot>(Line->Slot))
		{
			Slot->SetPadding(FMargin(11.f, 9.f));
			Slot->SetHorizontalAlignment(HAlign_Fill);
		}
		UVornicNewPortalClickProxy::Bind(this, Row, [this, Index]() { ChooseMic(Index); });
		AddTo(List, Row, HAlign_Fill, VAlign_Top);
		MicMenuRows.Add(Row);
	}
	return Host;
}

void UVornicNewPortalDesktopSettings::ChooseMic(int32 Index)
{
	// Guards against a device list that was replaced after the menu was built.
	if (!MicDevices.IsValidIndex(Index))
	{
		return;
	}
	SelectedMic = MicDevices[Index];
	if (MicChip)
	{
		MicChip->SetLabel(SelectedMic);
	}
	if (MicMenuAnchor)
	{
		MicMenuAnchor->Close();
	}
	RaiseAppliedSettings();
}

UWidget* UVornicNewPortalDesktopSettings::BuildLanguageDropdown()
{
	LanguageMenuAnchor = NewWidget<UVornicNewPortalMenuAnchor>(TEXT("SettingsLanguageAnchor"));
	LanguageChip = NewWidget<UButton>(TEXT("SettingsLanguageChip"));
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	if (!LanguageMenuAnchor || !LanguageChip || !Line)
	{
		// If a piece is missing, the caller receives the anchor as it is: null if that was what
		// failed, otherwise without its chip.
		return LanguageMenuAnchor;
	}
	LanguageMenuAnchor->SetPlacement(MenuPlacement_ComboBox);
	// BindDynamic finds the method by name through reflection, so HandleGetLanguageMenu must
	// remain a UFUNCTION.
	LanguageMenuAnchor->OnGetMenuContentEvent.BindDynamic(this, &UVornicNewPortalDesktopSettings::HandleGetLanguageMenu);
	LanguageChip->SetStyle(FVornicNewPortalStyle::OutlinedButtonStyle(11.f));
	// Created without a picture; ApplyLanguageChipFlag gives it a brush or collapses it when
	// BuildGeneralPage replays the language.
	LanguageFlagImage = NewWidget<UImage>(TEXT("SettingsLanguageFlag"));
	AddTo(Line, LanguageFlagImage, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
	LanguageChipText = NewText(UILanguageName, 12.f, FVornicNewPortalStyle::Text3(), TEXT("Bold"), TEXT("SettingsLanguageChipText"));
	AddTo(Line, LanguageChipText, HAlign_Left, VAlign_Center);
	AddTo(Line, NewIcon(TEXT("chevron-down"), 12.f, FVornicNewPortalStyle::Text5()), HAlign_Left, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	LanguageChip->AddChild(Line);
	if (UButtonSlot* Slot = Cast<UButtonSlot>(Line->Slot))
	{
		Slot->SetPadding(FMargin(12.f, 9.f));
	}
	LanguageChip->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleLanguageChipClicked);
	LanguageMenuAnchor->AddChild(LanguageChip);
	return LanguageMenuAnchor;
}

UWidget* UVornicNewPortalDesktopSettings::BuildMicDropdown()
{
	MicMenuAnchor = NewWidget<UVornicNewPortalMenuAnchor>(TEXT("SettingsMicAnchor"));
	MicChip = NewLookButton(SelectedMic.IsEmpty() ? VornicNewPortalLoc(TEXT("Default"), TEXT("Default")) : SelectedMic, EVornicNewPortalTextButtonVariant::Outlined,
		12, FMargin(14.f, 9.f), [this]() { HandleMicChipClicked(); }, TEXT("chevron-down"), 0.f, TEXT("SettingsMicChip"));
	if (!MicMenuAnchor || !MicChip)
	{
		return MicMenuAnchor;
	}
	MicMenuAnchor->SetPlacement(MenuPlacement_ComboBox);
	MicMenuAnchor->OnGetMenuContentEvent.BindDynamic(this, &UVornicNewPortalDesktopSettings::HandleGetMicMenu);
	MicChip->IconSize = 12.f;
	MicMenuAnchor->AddChild(MicChip);
	return MicMenuAnchor;
}

UWidget* UVornicNewPortalDesktopSettings::BuildFpsPositionSelect()
{
	using namespace VornicNewPortalDesktopSettingsGeneral;
	FpsPositionSelect = CreateWidget<UVornicNewPortalSelect>(this, UVornicNewPortalSelect::StaticClass(), TEXT("SettingsFpsPosition"));
	if (!FpsPositionSelect)
	{
		return nullptr;
	}
	FpsPositionSelect->MenuMinWidth = 170.f;
	// The options must stay in index order, because the selected position is stored as the corner
	// number that CornerLabel translates.
	FpsPositionSelect->SetOptions({CornerLabel(0), CornerLabel(1), CornerLabel(2), CornerLabel(3)}, FpsPositionIndex);
	// The weak binding stops calls into this object once it has been destroyed.
	FpsPositionSelect->OnSelectionChanged.AddWeakLambda(this, [this](int32 Index) { HandleFpsPositionSelected(Index); });
	// Starts hidden and appears with the stats toggle, through SetGeneralSettings or
	// HandleShowFpsToggled.
	FpsPositionSelect->SetVisibility(ESlateVisibility::Collapsed);
	return FpsPositionSelect;
}

// ---- Page ----

UWidget* UVornicNewPortalDesktopSettings::BuildGeneralPage()
{
	using namespace VornicSettingsWindowShared;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsGeneralPage"));
	if (!Page)
	{
		return nullptr;
	}
	const bool bMobile = FVornicNewPortalStyle::IsMobilePlatform();

	// Graphics quality, with the anti-aliasing note and the restart button.
	UVerticalBox* Graphics = NewSegmentGroup(VornicNewPortalLoc(TEXT("GraphicsQualityNP"), TEXT("Graphics quality")), GraphicsSegments,
		TEXT("SettingsGraphicsSegments"));
	UVerticalBox* Info = NewWidget<UVerticalBox>(TEXT("SettingsDeviceGraphicsInfo"));
	if (Graphics && Info)
	{
		// Starts empty because the wording depends on whether the app can restart itself, which
		// UpdateDeviceGraphicsInfo looks up.
		DeviceGraphicsAANote = NewText(FString(), 11.f, FVornicNewPortalStyle::Accent(), TEXT("Regular"), TEXT("SettingsDeviceGraphicsNote"));
		if (DeviceGraphicsAANote)
		{
			DeviceGraphicsAANote->SetAutoWrapText(true);
			DeviceGraphicsAANote->SetVisibility(ESlateVisibility::Collapsed);
			AddTo(Info, DeviceGraphicsAANote, HAlign_Fill, VAlign_Top);
		}
		USizeBox* RestartSize = NewWidget<USizeBox>();
		UVornicNewPortalTextButton* Restart = NewLookButton(VornicNewPortalLoc(TEXT("RestartNow"), TEXT("Restart now")), EVornicNewPortalTextButtonVariant::Primary,
			12, FMargin(20.f, 0.f), [this]() { ChangeSetting(TEXT("App.Restart"), FString()); });
		if (RestartSize && Restart)
		{
			RestartSize->SetHeightOverride(36.f);
			RestartSize->SetContent(Restart);
			AddTo(Info, RestartSize, HAlign_Left, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));
			// The size box is kept rather than the button, so hiding it removes the reserved
			// height and the gap above as well.
			DeviceGraphicsRestartButton = RestartSize;
		}
		Info->SetVisibility(ESlateVisibility::Collapsed);
		// Inside the group, after the segments and before the rule.
		Graphics->InsertChildAt(2, Info);
		DeviceGraphicsInfo = Info;
		GraphicsRow = Graphics;
		// A first guess from the platform alone. ApplyGeneralVisibility can still show the row on
		// mobile once the record reports device graphics.
		ShowIf(Graphics, !bMobile);
		AddTo(Page, Graphics, HAlign_Fill, VAlign_Top);
	}

	// The handler ignores its argument because BuildAppliedSettings reads the toggle itself. The
	// starting value lasts only until the stored record is replayed at the end.
	VRWalkingToggle = NewToggle(true, [this](bool) { RaiseAppliedSettings(); });
	UVerticalBox* Walking = BuildSettingRow(VornicNewPortalLoc(TEXT("VRWalkingEnabled"), TEXT("VR walking enabled")), FString(), VRWalkingToggle, false);
	VRWalkingRow = Walking;
	// On mobile the row appears only in the VR shell.
	ShowIf(Walking, !bMobile || FVornicNewPortalStyle::IsVRShell());
	AddTo(Page, Walking, HAlign_Fill, VAlign_Top);

	TouchToggle = NewToggle(false, [this](bool) { RaiseAppliedSettings(); });
	TouchRow = BuildSettingRow(VornicNewPortalLoc(TEXT("TouchEnabled"), TEXT("Touch enabled")), VornicNewPortalLoc(TEXT("DesktopOnly"), TEXT("Desktop only")),
		TouchToggle, false);
	ShowIf(TouchRow, !bMobile);
	AddTo(Page, TouchRow, HAlign_Fill, VAlign_Top);

	AddTo(Page, BuildSettingRow(VornicNewPortalLoc(TEXT("Language"), TEXT("Language")), FString(), BuildLanguageDropdown(), false), HAlign_Fill, VAlign_Top);
	AddTo(Page, BuildSettingRow(VornicNewPortalLoc(TEXT("DefaultMic"), TEXT("Default mic")), FString(), BuildMicDropdown(), false), HAlign_Fill, VAlign_Top);

	UHorizontalBox* StatsControl = NewWidget<UHorizontalBox>();
	if (StatsControl)
	{
		// Added before the toggle so that it sits to its left and the toggle keeps its place at
		// the row's edge.
		AddTo(StatsControl, BuildFpsPositionSelect(), HAlign_Right, VAlign_Top, FMargin(0.f, 0.f, 12.f, 0.f));
		ShowFPSToggle = NewToggle(false, [this](bool bOn) { HandleShowFpsToggled(bOn); });
		AddTo(StatsControl, ShowFPSToggle, HAlign_Right, VAlign_Center);
	}
	AddTo(Page, BuildSettingRow(VornicNewPortalLoc(TEXT("ShowStats"), TEXT("Show Stats")), FString(), StatsControl, false), HAlign_Fill, VAlign_Top);

	StereoscopicToggle = NewToggle(false, [this](bool bOn) { HandleStereoscopicToggled(bOn); });
	// Passing the address of StereoscopicSubtitle keeps hold of the subtitle text, so
	// SetGeneralSettings can replace it with the record's note.
	StereoscopicRow = BuildSettingRow(VornicNewPortalLoc(TEXT("Stereoscopic3D"), TEXT("Stereoscopic 3D screen")),
		VornicNewPortalLoc(TEXT("OpenModelsOnThe3DScreen"), TEXT("Open 3D models on the Planar stereo screen")), StereoscopicToggle, false,
		&StereoscopicSubtitle);
	ShowIf(StereoscopicRow, false);
	AddTo(Page, StereoscopicRow, HAlign_Fill, VAlign_Top);

	StereoscopicOutputRow = NewSegmentGroup(VornicNewPortalLoc(TEXT("Stereoscopic3DOutput"), TEXT("3D output")), StereoscopicOutputSegments,
		TEXT("SettingsStereoOutputSegments"));
	StereoscopicMirrorRow = NewSegmentGroup(VornicNewPortalLoc(TEXT("Stereoscopic3DMirror"), TEXT("Mirror correction")), StereoscopicMirrorSegments,
		TEXT("SettingsStereoMirrorSegments"));
	StereoscopicPanelRow = NewSegmentGroup(VornicNewPortalLoc(TEXT("Stereoscopic3DMirroredPanel"), TEXT("Mirrored panel")), StereoscopicPanelSegments,
		TEXT("SettingsStereoPanelSegments"));
	MobileShadowRow = NewSegmentGroup(VornicNewPortalLoc(TEXT("MobileShadow"), TEXT("Mobile shadow")), MobileShadowSegments, TEXT("SettingsShadowSegments"));
	// These groups start hidden because they depend on the record; ApplyGeneralVisibility shows
	// the ones that apply.
	for (UWidget* Group : {StereoscopicOutputRow, StereoscopicMirrorRow, StereoscopicPanelRow, MobileShadowRow})
	{
		ShowIf(Group, false);
		AddTo(Page, Group, HAlign_Fill, VAlign_Top);
	}

	// Branding: the field and Apply in one frame.
	UVerticalBox* Branding = NewWidget<UVerticalBox>(TEXT("SettingsBrandingRow"));
	UBorder* BrandingFrame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 10.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(13.f, 11.f));
	UHorizontalBox* BrandingLine = NewWidget<UHorizontalBox>();
	BrandingInput = NewField(FString(), GeneralSettings.BrandingId, TEXT("SettingsBrandingInput"));
	UVornicNewPortalTextButton* Apply = NewLookButton(VornicNewPortalLoc(TEXT("Apply"), TEXT("Apply")), EVornicNewPortalTextButtonVariant::Primary, 12,
		FMargin(20.f, 7.f), [this]() { HandleBrandingApply(); });
	// The row is built whole or not at all. BrandingRow is set only inside this block, so an
	// incomplete row is neither stored nor added to the page.
	if (Branding && BrandingFrame && BrandingLine && BrandingInput && Apply)
	{
		AddTo(Branding, NewText(VornicNewPortalLoc(TEXT("BrandID"), TEXT("Branding ID")), 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top,
			FMargin(0.f, 16.f, 0.f, 10.f));
		// Enter in the field takes the same path as the Apply button, by way of
		// HandleBrandingIdCommitted.
		BrandingInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleBrandingIdCommitted);
		AddTo(BrandingLine, WrapFieldForTouchScroll(BrandingInput), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
		AddTo(BrandingLine, Apply, HAlign_Right, VAlign_Center);
		BrandingFrame->SetContent(BrandingLine);
		AddTo(Branding, BrandingFrame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
		AddTo(Branding, NewHorizontalRule(0.05f), HAlign_Fill, VAlign_Top);
		BrandingRow = Branding;
		AddTo(Page, Branding, HAlign_Fill, VAlign_Top);
	}

	// Splat quality has no availability flag, so its group is not kept as a row and stays visible
	// on every platform.
	AddTo(Page, NewSegmentGroup(VornicNewPortalLoc(TEXT("SplatQualityNP"), TEXT("Splat quality")), SplatSegments, TEXT("SettingsSplatSegments")), HAlign_Fill,
		VAlign_Top);

	// The page shows the stored values at once, conditional rows included.
	SetLanguages(Languages, UILanguageCode);
	SetMicDevices(MicDevices, SelectedMic);
	// Must follow the creation of the widgets, since it fills the empty segment groups, sets the
	// toggles and settles the hidden rows. It sends nothing itself.
	SetGeneralSettings(GeneralSettings);
	return Page;
}
