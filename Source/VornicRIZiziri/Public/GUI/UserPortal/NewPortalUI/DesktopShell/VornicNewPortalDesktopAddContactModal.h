// The add-contacts dialog: e-mail addresses typed one at a time become removable chips, each with
// the group chosen in the searchable group menu while "Add to Group" is ticked; the commit hands
// every pending contact on and closes.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopAddContactModal.generated.h"

class UBorder;
class UButton;
class UEditableTextBox;
class UTextBlock;
class UVerticalBox;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalMenuAnchor;
class UVornicNewPortalTextButton;
class UWrapBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicAddContactsCommit, const TArray<FVornicNewPortalNewContact>&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAddContactModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Opens empty: the first group chosen, "Add to Group" off, no pending contacts, menu closed.
	void Open(const TArray<FString>& InGroupNames);
	// Moves the typed e-mail (trimmed; nothing when blank) into the pending list, with the chosen
	// group when "Add to Group" is on.
	void QueuePendingEmail();
	// Enter in the e-mail field queues what is typed and keeps the field focused for the next one.
	UFUNCTION()
	void HandleEmailCommitted(const FText& Text, ETextCommit::Type CommitMethod);
	// The menu's content, built each time it opens.
	UFUNCTION()
	UWidget* HandleGetGroupMenu();
	// Opens or closes the menu while "Add to Group" is on and there are groups.
	UFUNCTION()
	void HandleGroupChipClicked();
	UFUNCTION()
	void HandleGroupSearchChanged(const FText& Text);
	// The "Add to Group" row: flips the tick and closes the menu.
	void ToggleAddToGroup();
	// A group of the menu: chosen, and "Add to Group" ticked.
	void ChooseGroup(int32 Index);
	void RemovePending(int32 Index);
	// Queues what is typed, then hands every pending contact on and closes; nothing when none.
	void PressCommit();
	FString CommitLabel() const;
	// The chosen group's name (empty without groups).
	FString GetSelectedGroupName() const { return GroupNames.IsValidIndex(SelectedGroup) ? GroupNames[SelectedGroup] : FString(); }
	bool IsGroupMenuOpen() const;
	void RefreshGroupRow();
	void RebuildPendingChips();
	void RebuildGroupMenu();
	void UpdateCommitButton();

	// The pending contacts with their group's name (shown by the root at once).
	FVornicAddContactsCommit OnContactsCommitted;
	// The same contacts with their group's row key, as the people controller takes them.
	FVornicAddContactsCommit OnCommitKeyed;
	TArray<FString> GroupNames;
	// Row keys of GroupNames, in the same order (empty when the portal has no rows for them).
	TArray<FString> GroupKeys;
	// The chosen group, by its place in GroupNames (two groups may share a name).
	int32 SelectedGroup = INDEX_NONE;
	bool bAddToGroup = false;
	FString GroupSearchText;
	// Queued in order; Group holds the group's name, PendingGroups its place in GroupNames.
	TArray<FVornicNewPortalNewContact> PendingContacts;
	TArray<int32> PendingGroups;

	UPROPERTY(Transient)
	UEditableTextBox* EmailInput = nullptr;
	UPROPERTY(Transient)
	UBorder* GroupCheckBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* GroupCheckIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* GroupChipText = nullptr;
	UPROPERTY(Transient)
	UButton* GroupChip = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalMenuAnchor* GroupMenuAnchor = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* GroupMenuBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* GroupSearchInput = nullptr;
	UPROPERTY(Transient)
	UWrapBox* PendingWrap = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* CommitButton = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 440.f; }
	float BackdropAlpha() const override { return 0.66f; }
	FMargin CardPadding() const override { return FMargin(0.f); }
	FMargin ContentPadding() const override { return FMargin(22.f, 14.f, 22.f, 16.f); }
	void BuildHeader(UVerticalBox* Column) override;
	void BuildContent() override;

private:
	void BuildGroupRow();
	void BuildFooter();
	void CloseGroupMenu();
};
