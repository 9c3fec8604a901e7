// The add and edit dialog of a model or catalog: a header tile with the mode's title and subtitle,
// a picture drop zone showing the chosen picture at 16:9, name and publisher, tags as removable
// chips, a description, the catalog picker and, when adding a model, the upload switch. Save checks
// the name and hands one result record to the owner; the modal stores nothing itself.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopEditModelModal.generated.h"

class UImage;
class USizeBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalTextButton;
class UWidget;

// The four openings: values 2 and 3 are the catalog modes, 1 and 3 the edit modes.
enum class EVornicNewPortalEditModalMode : uint8
{
	AddModel = 0,
	EditModel = 1,
	AddCatalog = 2,
	EditCatalog = 3,
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnVornicNewPortalEditEvent, FName, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopEditModelModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Resets the inputs, chips, error, upload switch and the picker from Item and Mode, and shows
	// the modal (the owner sets the ticked catalogs after).
	void OpenInternal();
	// The picture for the item: a null one shows the mode's default picture, or none. The shown
	// picture is cropped to 16:9.
	void SetPreviewImage(UTexture2D* Texture);
	// Texts of the mode: title, subtitle, Save label, header glyph, name hint, drop-zone caption and
	// catalog caption, and whether the upload row shows.
	void ApplyMode();
	// The name's error line and red frame; cleared by a non-blank name and by the next opening.
	void SetNameError(const FString& Message);
	void ClearNameError();
	// The catalog picker's rows: Main, then every catalog offered that is neither excluded nor the
	// edited catalog itself.
	void RebuildCatalogRows();
	void RebuildTagChips();
	UFUNCTION()
	void HandleCatalogHeaderClicked();
	// A row's click: Main, or the catalog of that GUID. Main stays ticked while no catalog is.
	void ToggleMainRow();
	void ToggleCatalogRow(const FString& Guid);
	bool IsCatalogTicked(const FString& Guid) const;
	// Removes every tag equal to Tag (ignoring case) and rebuilds the chips.
	void RemoveTag(const FString& Tag);
	// Save: a blank name shows the name error and keeps the modal open; otherwise the result record
	// is raised and the modal closes.
	void Save();
	UFUNCTION()
	void HandleDropzoneClicked();
	UFUNCTION()
	void HandleNameTextChanged(const FText& Text);
	UFUNCTION()
	void HandleTagsTextChanged(const FText& Text);
	// The mode is one of the catalog ones / one of the edit ones.
	bool IsCatalogMode() const { return Mode == EVornicNewPortalEditModalMode::AddCatalog || Mode == EVornicNewPortalEditModalMode::EditCatalog; }
	bool IsEditMode() const { return Mode == EVornicNewPortalEditModalMode::EditModel || Mode == EVornicNewPortalEditModalMode::EditCatalog; }
	FString GetNameError() const;
	// The catalog GUIDs the picker lists now, in order.
	const TArray<FString>& GetListedCatalogs() const { return ListedCatalogs; }
	// The UV region the preview shows of a picture Width x Height: its centred 16:9 part.
	static FBox2D CropTo16By9(float Width, float Height);

	// The tag input's parser: every comma-ended part, trimmed, joins InOutTags unless a tag equal to
	// it ignoring case is there already (the first-typed form stays); the part after the last comma
	// is still being typed and comes back, untrimmed, as the remainder. False for a text without a
	// comma (nothing changes).
	static bool ParseTagText(const FString& Text, TArray<FString>& InOutTags, FString& OutRemainder);
	// The tags a save hands on: the committed ones and every part of the pending text, the last included.
	static TArray<FString> TagsForSave(const TArray<FString>& Committed, const FString& PendingText);

	FOnVornicNewPortalModelEdited OnModelEdited;
	FOnVornicNewPortalEditEvent OnPortalEvent;
	EVornicNewPortalEditModalMode Mode = EVornicNewPortalEditModalMode::AddModel;
	FVornicNewPortalItemData Item;
	TArray<FVornicNewPortalItemData> CatalogItems;
	// GUIDs of the ticked catalogs and of those never offered (both compared ignoring case).
	TArray<FString> SelectedCatalogGuids;
	TArray<FString> ExcludedCatalogGuids;
	bool bCatalogPickerExpanded = false;
	// The item is also listed in the main library (the picker's Main row).
	bool bShowInMain = true;
	// The committed tags, shown as chips.
	TArray<FString> Tags;
	bool bSuppressTagParsing = false;

	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* HeaderIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SubtitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DropzoneCaption = nullptr;
	UPROPERTY(Transient)
	UImage* DropzonePreview = nullptr;
	UPROPERTY(Transient)
	UWidget* DropzoneContent = nullptr;
	UPROPERTY(Transient)
	USizeBox* DropzoneSize = nullptr;
	UPROPERTY(Transient)
	UTexture2D* PreviewTexture = nullptr;
	UPROPERTY(Transient)
	UTexture2D* DefaultModelThumbTex = nullptr;
	UPROPERTY(Transient)
	UTexture2D* DefaultCatalogThumbTex = nullptr;
	UPROPERTY(Transient)
	class UEditableTextBox* NameInput = nullptr;
	UPROPERTY(Transient)
	class UBorder* NameFrame = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NameError = nullptr;
	UPROPERTY(Transient)
	class UEditableTextBox* PublisherInput = nullptr;
	UPROPERTY(Transient)
	class UEditableTextBox* TagsInput = nullptr;
	UPROPERTY(Transient)
	class UWrapBox* TagChipsBox = nullptr;
	UPROPERTY(Transient)
	class UMultiLineEditableTextBox* DescriptionInput = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CatalogSubText = nullptr;
	UPROPERTY(Transient)
	UWidget* UploadSection = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalToggle* UploadToggle = nullptr;
	UPROPERTY(Transient)
	UWidget* CatalogPickerHost = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* CatalogRowsBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* SaveButton = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 560.f; }
	float DialogMaxHeight() const override { return 920.f; }
	float CardRadius() const override { return 20.f; }
	float BackdropAlpha() const override { return 0.66f; }
	FMargin CardPadding() const override { return FMargin(0.f); }
	FMargin ContentPadding() const override { return FMargin(20.f, 18.f, 20.f, 6.f); }
	void BuildHeader(UVerticalBox* Column) override;
	void BuildContent() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void BuildDropzone();
	// A labelled single-line input: its label, (for the name) the error line, and its frame.
	class UEditableTextBox* AddLabelledInput(UPanelWidget* Parent, const TCHAR* Name, const FString& Label, const FString& Hint, bool bWithError,
		EHorizontalAlignment HAlign, const FMargin& Padding, float Fill);
	void BuildDescription();
	void BuildUpload();
	void BuildFooter();
	void BuildCatalogSection();
	void AddCatalogRow(const TCHAR* Name, const FString& Label, const FName& Glyph, const FLinearColor& Tint, bool bTicked, TFunction<void()> OnClick);

	TArray<FString> ListedCatalogs;
};
