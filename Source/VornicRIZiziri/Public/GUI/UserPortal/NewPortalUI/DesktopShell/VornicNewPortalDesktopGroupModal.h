// The group dialog: a new group, or the name and members of an existing one.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopGroupModal.generated.h"

class UEditableTextBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UVornicNewPortalTextButton;

DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicGroupSaved, const FString&, const FString&, const TArray<FString>&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicGroupSavedAction, const FVornicNewPortalPeopleAction&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopGroupModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void OpenForAdd(const TArray<FString>& Offered);
	// Edits the root's group of that key (its name and members); without one, a group of no name whose
	// members go by the names given.
	void OpenForEdit(const FString& GroupKey, const TArray<FString>& MemberNames, const TArray<FString>& Offered);
	// Adds or removes an offered contact (by its position in ContactNames) from the members.
	void ToggleOffered(int32 Index);
	// Saves under the name (trimmed; nothing for a blank one): OnGroupSaved with names for the root's rows,
	// OnGroupSavedKeyed with keys for the service.
	bool Save(const FString& Name);
	// The save button: saves under the typed name.
	void PressSave();
	// One row per offered contact whose name holds the search text (ignoring case), ticked when a
	// member; a click on a row adds or removes that contact.
	void RebuildContactRows();
	UFUNCTION()
	void HandleSearchChanged(const FText& Text);

	FVornicGroupSaved OnGroupSaved;
	FVornicGroupSavedAction OnGroupSavedKeyed;
	bool bEditing = false;
	FString EditedGroupName;
	FString EditedGroupKey;
	// The ticked contacts: their row keys, and beside each key its name. A person is ticked by key,
	// so two contacts of one name stay two members; a row without a key is matched by name,
	// ignoring case.
	TArray<FString> SelectedNames;
	TArray<FString> SelectedKeys;
	TArray<FString> ContactNames;
	// Row keys of ContactNames, in the same order.
	TArray<FString> ContactKeys;
	FString SearchText;
	// The offered contacts shown as rows now, by their position in ContactNames.
	TArray<int32> ShownRows;
	// The order the rows are listed in, by position in ContactNames (a name alone would not tell two
	// contacts of one name apart), fixed when the modal opens: when editing, the members come first;
	// ticking later does not move a row.
	TArray<int32> DisplayOrder;
	void RebuildOrder();

	UPROPERTY(Transient)
	UEditableTextBox* NameInput = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SearchInput = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ContactRowsBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* SaveButton = nullptr;

protected:
	FString DialogTitle() const override;
	// The compact shell's wider card holds the contact rows two to a line.
	float DialogWidth() const override;
	// 640 high on the desktop shell, 470 on the compact one.
	float DialogHeight() const override;
	void BuildContent() override;

private:
	// Fills the fields and labels for the mode and shows the dialog.
	void OpenInternal();
	bool IsMember(int32 Index) const;
};
