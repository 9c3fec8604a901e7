// The updates and news dialog: a list page of release notes and news posts (with "Updates" and
// "News" filters, at least one always on) and a detail page of the latest release with its
// download button. It holds no service logic: rows and the changelog come from the updates
// controller through the root, and the dialog raises "Updates.OpenNews" and "Updates.Download".
#pragma once

#include "CoreMinimal.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopUpdatesModal.generated.h"

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicUpdatesEvent, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE(FVornicUpdatesClosed);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopUpdatesModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Both filters on; page 1 (the release) when bDetail, else the list.
	void Open(bool bDetail);
	void Close();
	bool IsOpen() const { return GetVisibility() == ESlateVisibility::Visible; }
	void SetFeed(const TArray<FVornicNewPortalUpdateItem>& Rows);
	void SetChangelog(const FVornicNewPortalUpdateChangelog& Log);
	void RebuildFeed();
	void RebuildChangelog();
	// A filter check's click: the updates filter when bUpdatesFilter, else the news one.
	void ToggleFilter(bool bUpdatesFilter);
	// A row's click (index into the shown rows).
	void ClickShownRow(int32 Index);
	void Download();
	int32 GetPage() const;

	FVornicUpdatesEvent OnUpdatesEvent;
	FVornicUpdatesClosed OnClosed;
	bool bShowUpdates = true;
	bool bShowNews = true;
	TArray<FVornicNewPortalUpdateItem> Feed;
	FVornicNewPortalUpdateChangelog Changelog;
	// The rows now in FeedBox, in order (indices into Feed).
	TArray<int32> ShownRows;

	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	USizeBox* DialogSizeBox = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PageSwitcher = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* FeedBox = nullptr;
	UPROPERTY(Transient)
	UBorder* UpdatesCheckBorder = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* UpdatesCheckIcon = nullptr;
	UPROPERTY(Transient)
	UBorder* NewsCheckBorder = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* NewsCheckIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DetailTitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DetailCurrentText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DetailLatestText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ReleaseLabelText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ReleaseDateText = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ChangelogBox = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalTextButton* DownloadButton = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	UWidget* BuildListPage();
	UWidget* BuildDetailPage();
	UWidget* BuildFilterCheck(const FString& Label, bool bUpdatesFilter);
	void RefreshCheck(UBorder* Border, UVornicNewPortalGlyphIcon* Icon, bool bOn);
	void AddChangelogSection(UVerticalBox* Box, const FString& Heading, const TArray<FString>& Lines, const FLinearColor& Color, bool bLast);
	UButton* NewGhostTarget(float Radius);
	UWidget* NewHeaderButton(const FName& Glyph, float Size, float GlyphSize, const FString& Tooltip, TFunction<void()> OnClick, bool bAccentGlyph,
		const TCHAR* Name = nullptr);
	int32 Serial = 0;
};
