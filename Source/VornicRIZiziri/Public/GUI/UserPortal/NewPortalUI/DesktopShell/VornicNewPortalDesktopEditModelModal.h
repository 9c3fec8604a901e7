// The add and edit dialog of a model or catalog: name, description, picture and catalogs.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopEditModelModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UWidget;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicEditResult, const FVornicNewPortalModelEditResult&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicEditEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopEditModelModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Shows the modal with the catalog picker folded and nothing ticked (the owner ticks after).
	void OpenInternal();
	// The catalog picker's rows: Main, then every catalog offered that is neither excluded nor the
	// edited catalog itself.
	void RebuildCatalogRows();
	UFUNCTION()
	void HandleCatalogHeaderClicked();
	// A row's click: Main, or the catalog of that GUID. Main stays ticked while no catalog is.
	void ToggleMainRow();
	void ToggleCatalogRow(const FString& Guid);
	bool IsCatalogTicked(const FString& Guid) const;
	// Save: a blank name shows the name error and keeps the modal open; otherwise the result record
	// is raised and the modal closes.
	void Save();
	// The picture drop zone asks its owner for a picture ("Create.UploadImage").
	void RequestPicture();
	UFUNCTION()
	void HandleTagsInputChanged(const FText& Text);
	UFUNCTION()
	void HandleNameTextChanged(const FText& Text);
	FString GetNameError() const { return NameErrorText; }
	// The catalog GUIDs the picker lists now, in order.
	const TArray<FString>& GetListedCatalogs() const { return ListedCatalogs; }
	void SetPreviewImage(UTexture2D* Texture) { PreviewImage = Texture ? Texture : (Mode == 0 ? DefaultModelThumbnail : DefaultCatalogThumbnail); }
	// The tag input's parser: every comma-ended part, trimmed, joins InOutTags unless a tag equal to
	// it ignoring case is there already (the first-typed form stays); the part after the last comma
	// is still being typed and comes back, untrimmed, as the remainder. False for a text without a
	// comma (nothing changes).
	static bool ParseTagText(const FString& Text, TArray<FString>& InOutTags, FString& OutRemainder);
	// The tags a save hands on: the committed ones and every part of the pending text, the last included.
	static TArray<FString> TagsForSave(const TArray<FString>& Committed, const FString& PendingText);
	// The tag input's text changed: complete parts become tags, the remainder stays in the input.
	void HandleTagsTextChanged(const FString& Text);
	// The committed tags (chips) and what the tag input holds.
	TArray<FString> Tags;
	FString TagsInputText;

	FVornicEditResult OnResult;
	FVornicEditEvent OnEditEvent;
	FVornicNewPortalItemData Item;
	// 0 model, 1 catalog, 2 new catalog.
	uint8 Mode = 0;
	// The item is listed in the main library (the picker's Main row).
	bool bFlag = false;
	bool bCatalogPickerExpanded = false;
	TArray<FVornicNewPortalItemData> Catalogs;
	TArray<FString> TickedCatalogs;
	TArray<FString> ExcludedCatalogs;
	UTexture2D* PreviewImage = nullptr;
	UTexture2D* DefaultModelThumbnail = nullptr;
	UTexture2D* DefaultCatalogThumbnail = nullptr;
	int32 CatalogRowsBuilt = 0;

	UPROPERTY(Transient)
	class UEditableTextBox* NameInput = nullptr;
	UPROPERTY(Transient)
	class UEditableTextBox* PublisherInput = nullptr;
	UPROPERTY(Transient)
	class UEditableTextBox* TagsInput = nullptr;
	UPROPERTY(Transient)
	class UMultiLineEditableTextBox* DescriptionInput = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NameError = nullptr;
	UPROPERTY(Transient)
	class UWrapBox* TagChipsBox = nullptr;
	UPROPERTY(Transient)
	UWidget* UploadSection = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalToggle* UploadToggle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SaveLabel = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CatalogSubText = nullptr;
	UPROPERTY(Transient)
	UWidget* CatalogPickerHost = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* CatalogRowsBox = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 560.f; }
	void BuildContent() override;

private:
	void AddCatalogRow(const TCHAR* Name, const FString& Label, const FName& Glyph, const FLinearColor& Tint, bool bTicked, TFunction<void()> OnClick);

	void RebuildTagChips();
	void BuildCatalogSection();
	void ApplyMode();

	TArray<FString> ListedCatalogs;
	FString NameErrorText;
	bool bSuppressTagParsing = false;
};
