/*
 * Builds a search panel over a flat list of scene tree nodes and turns clicks into broadcasts for
 * its owner. BuildPanelContent creates the widgets once, and SetTree replaces the nodes, expanded
 * ids and selected ids. From then on, clicks and committed queries change that state, call
 * RebuildTree to redraw the rows from scratch, and then notify listeners. Ids are lowercased
 * before they enter either set, so lookups must go through the same key. State can be set before
 * the widgets exist, because the drawing methods return or skip when their widgets are null and
 * the build ends by drawing what is stored.
 */
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "System/VornicRIZiziriGlobals.h"

namespace VornicSceneUISearchPanelParts
{
	// The order here is the left-to-right order of the buttons. Each name is also the key in
	// ActionButtons and the value broadcast on a click, and it selects the entry in Faces, so a
	// renamed action has to change in both tables.
	const TCHAR* const Actions[] = {TEXT("Glow"), TEXT("Isolate"), TEXT("Transform"), TEXT("Grab"), TEXT("Hide")};

	// The two looks of one action button. The Off fields are shown while the action is inactive
	// and offer to start it; the On fields are shown while it is active and offer to undo it.
	struct FFace
	{
		// Null marks the fallback entry, which ActionFace skips when it compares names.
		const TCHAR* Action;
		const TCHAR* OffGlyph;
		const TCHAR* OffKey;
		const TCHAR* OffText;
		const TCHAR* OnGlyph;
		const TCHAR* OnKey;
		const TCHAR* OnText;
	};
	// The last entry serves every other name (Hide).
	const FFace Faces[] = {
		{TEXT("Glow"), TEXT("sun-dim"), TEXT("GlowObject"), TEXT("Glow object"), TEXT("sun"), TEXT("RemoveGlow"), TEXT("Remove the glow")},
		{TEXT("Isolate"), TEXT("focus"), TEXT("IsolateObject"), TEXT("Isolate object"), TEXT("layers"), TEXT("UnisolateObject"),
			TEXT("Bring the rest of the scene back")},
		{TEXT("Transform"), TEXT("maximize-2"), TEXT("TransformObject"), TEXT("Transform object"), TEXT("move"), TEXT("UntransformObject"),
			TEXT("Stop transforming this object")},
		{TEXT("Grab"), TEXT("hand"), TEXT("GrabbableObject"), TEXT("Make object grabbable"), TEXT("hand-grab"), TEXT("UngrabObject"),
			TEXT("Make object no longer grabbable")},
		{nullptr, TEXT("eye-off"), TEXT("HideObject"), TEXT("Hide object"), TEXT("eye"), TEXT("ShowObject"), TEXT("Show object")},
	};

	// Gives the form in which ids are stored and looked up in ExpandedIds and SelectedIds.
	// "Node_A" and "node_a" become the same key, so they share one expanded and one selected
	// state.
	FString IdKey(const FString& Id)
	{
		return Id.ToLower();
	}
}

FString UVornicSceneUISearchPanel::PanelTitle() const
{
	return VornicNewPortalLoc(TEXT("Search"), TEXT("Search"));
}

// Picks glyph and tooltip for an action in the given state. BuildPanelContent uses it for the
// first look and SetActionActive for later ones, so both draw from the same table.
void UVornicSceneUISearchPanel::ActionFace(const FName& Action, bool bActive, FName& OutGlyph, FString& OutTooltip)
{
	using namespace VornicSceneUISearchPanelParts;
	// Start from the last entry so that a name without a match still gets a face. That entry must
	// stay last in Faces.
	const FFace* Face = &Faces[UE_ARRAY_COUNT(Faces) - 1];
	for (const FFace& Candidate : Faces)
	{
		// The null check comes first because the fallback entry has no name to build an FName
		// from.
		if (Candidate.Action && Action == FName(Candidate.Action))
		{
			Face = &Candidate;
			break;
		}
	}
	OutGlyph = bActive ? Face->OnGlyph : Face->OffGlyph;
	OutTooltip = bActive ? VornicNewPortalLoc(Face->OnKey, Face->OnText) : VornicNewPortalLoc(Face->OffKey, Face->OffText);
}

// Makes a text button for the footer and hands the callback to a click proxy owned by this panel.
// Returns null when the button could not be made, in which case OnClick is dropped.
UWidget* UVornicSceneUISearchPanel::NewFooterButton(const FString& Label, TFunction<void()> OnClick)
{
	UTextBlock* Text = nullptr;
	UButton* Button = MakeTextButton(nullptr, Label, Text);
	if (!Button)
	{
		return nullptr;
	}
	StyleButton(Button, FVornicNewPortalStyle::AccentA(0.14f), 8.f);
	if (Text)
	{
		Text->SetFont(FVornicNewPortalStyle::Font(13.f, TEXT("Regular")));
		Text->SetColorAndOpacity(FSlateColor(FVornicNewPortalStyle::Accent()));
		Text->SetJustification(ETextJustify::Center);
	}
	if (Text)
	{
		// The label is taken out of the button and put back inside a padded border. It must leave
		// its old parent first, since a widget sits in one parent at a time.
		Button->RemoveChild(Text);
		UBorder* Pad = NewPaddedRoundedBorder(FLinearColor::Transparent, 0.f, FLinearColor::Transparent, 0.f, FMargin(6.f, 4.f, 6.f, 4.f));
		Pad->SetContent(Text);
		// The padding and label let the pointer through, so the whole area still clicks the button
		// beneath.
		Pad->SetVisibility(ESlateVisibility::HitTestInvisible);
		Button->AddChild(Pad);
	}
	UVornicNewPortalClickProxy::Bind(this, Button, MoveTemp(OnClick));
	return Button;
}

// Lays out search row, tree, footer and action row from top to bottom, registering each as a tour
// anchor. Nothing is built when Body or the column is missing, and the member widgets then stay as
// they were.
void UVornicSceneUISearchPanel::BuildPanelContent(UVerticalBox* Body)
{
	using namespace VornicSceneUISearchPanelParts;
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	if (!Column || !Body)
	{
		return;
	}
	if (UVerticalBoxSlot* ColumnSlot = Cast<UVerticalBoxSlot>(AddTo(Body, Column, HAlign_Fill, VAlign_Fill, FMargin(18.f, 16.f, 18.f, 20.f))))
	{
		// The column takes the remaining height of the body, which gives the scroll box inside it
		// room to fill in turn.
		ColumnSlot->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
	}

	// Query field, its clear button and the search button.
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>();
	UOverlay* FieldHost = NewWidget<UOverlay>();
	SearchField = NewPanelField(VornicNewPortalLoc(TEXT("Search"), TEXT("Search")));
	if (SearchField)
	{
		// Two separate events: a text change updates the clear button alone, while a commit
		// applies the query.
		SearchField->OnTextChanged.AddDynamic(this, &UVornicSceneUISearchPanel::HandleSearchChanged);
		SearchField->OnTextCommitted.AddDynamic(this, &UVornicSceneUISearchPanel::HandleSearchCommitted);
		AddTo(FieldHost, SearchField);
	}
	UVornicNewPortalIconButton* Clear = CreateWidget<UVornicNewPortalIconButton>(this);
	if (Clear)
	{
		Clear->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 22.f, 13.f, VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")));
		Clear->RestFillOverride = FVornicNewPortalStyle::Border(0.16f);
		// Hidden at first because the field starts empty; HandleSearchChanged shows it as soon as
		// there is text.
		Clear->SetVisibility(ESlateVisibility::Collapsed);
		// The weak lambda is tied to this panel, so the raw pointer in it is not used once the
		// panel has been destroyed.
		Clear->OnClicked.AddWeakLambda(this, [this]() { ClearQuery(); });
		AddTo(FieldHost, Clear, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
	ClearButton = Clear;
	AddTo(SearchRow, FieldHost, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* Go = CreateWidget<UVornicNewPortalIconButton>(this))
	{
		Go->Configure(TEXT("search"), EVornicNewPortalIconButtonVariant::Primary, 42.f, 17.f, VornicNewPortalLoc(TEXT("Search"), TEXT("Search")));
		Go->OnClicked.AddWeakLambda(this, [this]() { ApplyFieldQuery(); });
		AddTo(SearchRow, Go, HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	AddRow(Column, SearchRow, 0.f);
	FVornicTourAnchors::Register(VornicTourAnchor::SearchRow, SearchRow);

	// The tree.
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	UVerticalBox* TreeColumn = NewWidget<UVerticalBox>();
	Scroll->AddChild(TreeColumn);
	// The empty message sits beside TreeHost rather than inside it. RebuildTree clears all
	// children of TreeHost, and a message placed there would be removed with the rows.
	EmptyText = NewText(VornicNewPortalLoc(TEXT("NoResultsFound"), TEXT("No results found.")), 13.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
	EmptyText->SetJustification(ETextJustify::Center);
	EmptyText->SetAutoWrapText(true);
	EmptyText->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(TreeColumn, EmptyText, HAlign_Fill, VAlign_Fill, FMargin(0.f, 24.f, 0.f, 24.f));
	TreeHost = NewWidget<UVerticalBox>();
	AddTo(TreeColumn, TreeHost);
	if (UVerticalBoxSlot* TreeSlot = AddRow(Column, Scroll, 12.f))
	{
		// The scroll box absorbs the spare height, so a long tree scrolls while the footer and
		// actions stay at the bottom.
		TreeSlot->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
	}
	FVornicTourAnchors::Register(VornicTourAnchor::SearchTree, Scroll);

	// Footer: count, Show, Clear.
	UVerticalBox* Footer = NewWidget<UVerticalBox>();
	AddRow(Footer, NewHorizontalRule(0.08f), 0.f);
	UHorizontalBox* FooterRow = NewWidget<UHorizontalBox>();
	// Created blank; the UpdateFooter call at the end of the build writes the first count.
	SelectedCountText = NewText(FString(), 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
	AddTo(FooterRow, SelectedCountText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// Show changes nothing in the panel itself. It tells listeners, who already know the selection
	// from OnSelectionChanged or from what they passed to SetTree.
	AddTo(FooterRow, NewFooterButton(VornicNewPortalLoc(TEXT("Show"), TEXT("Show")), [this]() { OnShowSelected.Broadcast(); }), HAlign_Fill, VAlign_Center);
	AddTo(FooterRow, NewDivider(1.f, 16.f, 0.16f), HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 6.f, 0.f));
	AddTo(FooterRow, NewFooterButton(VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")), [this]() { ClearSelection(); }), HAlign_Fill, VAlign_Center);
	AddRow(Footer, FooterRow, 10.f);
	AddRow(Column, Footer, 12.f);
	FVornicTourAnchors::Register(VornicTourAnchor::SearchFooter, Footer);

	// The five actions.
	UHorizontalBox* ActionRow = NewWidget<UHorizontalBox>();
	// Drops the buttons of an earlier build, so that SetActionActive does not reach widgets that
	// are no longer in the layout.
	ActionButtons.Empty();
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Actions)); ++Index)
	{
		const FName Action(Actions[Index]);
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this);
		if (!Button)
		{
			// A button that could not be created is left out of the map, and SetActionActive later
			// ignores that action.
			continue;
		}
		FName Glyph;
		FString Tooltip;
		// Buttons start with the inactive face. A build does not remember active actions, so the
		// owner has to report them again through SetActionActive.
		ActionFace(Action, false, Glyph, Tooltip);
		Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Outlined, 40.f, 18.f, Tooltip);
		// A click reports the action and leaves the button's look alone. The look changes when the
		// owner answers with SetActionActive, so it follows the real state of the object rather
		// than the click.
		Button->OnClicked.AddWeakLambda(this, [this, Action]() { OnObjectAction.Broadcast(Action); });
		ActionButtons.Add(Action, Button);
		// The gap of 8 goes to the left of each button but the first, which keeps the row flush
		// with the left edge.
		AddTo(ActionRow, Button, HAlign_Fill, VAlign_Center, FMargin(Index > 0 ? 8.f : 0.f, 0.f, 0.f, 0.f), 1.f);
	}
	AddRow(Column, ActionRow, 10.f);
	FVornicTourAnchors::Register(VornicTourAnchor::SearchActions, ActionRow);

	// Draws whatever SetTree stored before the widgets existed.
	RebuildTree();
	UpdateFooter();
}

// Replaces the whole tree state. InNodes must be in display order with each parent directly before
// its descendants, because the hierarchy is read from Depth alone. The query is kept, so the new
// nodes are filtered at once. Nothing is broadcast, so an owner can call this from
// OnSelectionChanged without starting a loop.
void UVornicSceneUISearchPanel::SetTree(const TArray<FVornicSceneUITreeNode>& InNodes, const TArray<FString>& InExpandedIds, const TArray<FString>& InSelectedIds)
{
	using VornicSceneUISearchPanelParts::IdKey;
	Nodes = InNodes;
	ExpandedIds.Reset();
	for (const FString& Id : InExpandedIds)
	{
		ExpandedIds.Add(IdKey(Id));
	}
	SelectedIds.Reset();
	for (const FString& Id : InSelectedIds)
	{
		// Ids without a matching node are kept too. They count in the footer and come last in
		// SelectedList.
		SelectedIds.Add(IdKey(Id));
	}
	RebuildTree();
	UpdateFooter();
}

// Tells whether a row stays under the current query: its own name or that of a descendant contains
// the text, ignoring case. Ancestors of a match therefore stay and show where it belongs, while
// children of a matching parent need a match of their own.
bool UVornicSceneUISearchPanel::NodeMatchesQuery(int32 Index) const
{
	// Spaces around the query are ignored, so a query of blanks counts as none and keeps all rows.
	const FString Q = Query.TrimStartAndEnd();
	if (Q.IsEmpty())
	{
		return true;
	}
	if (!Nodes.IsValidIndex(Index))
	{
		return false;
	}
	if (Nodes[Index].Name.Contains(Q, ESearchCase::IgnoreCase))
	{
		return true;
	}
	const int32 Depth = Nodes[Index].Depth;
	// The descendants are the run of following nodes with a greater depth. With depths 0, 1, 2, 1
	// and a match at index 2 alone, indices 0 and 1 stay; index 3 is dropped, since no deeper node
	// follows it.
	for (int32 Next = Index + 1; Next < Nodes.Num() && Nodes[Next].Depth > Depth; ++Next)
	{
		if (Nodes[Next].Name.Contains(Q, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

// Redraws all rows from Nodes, ExpandedIds, SelectedIds and Query in one forward pass. Callers
// change the state first and then call this; there is no partial update of a row.
void UVornicSceneUISearchPanel::RebuildTree()
{
	using VornicSceneUISearchPanelParts::IdKey;
	if (!TreeHost)
	{
		return;
	}
	TreeHost->ClearChildren();
	DrawnIds.Reset();
	// A query opens all nodes, so matches inside collapsed branches become visible. ExpandedIds is
	// not touched, and the user's own expansion returns when the query is cleared.
	const bool bQuerying = !Query.TrimStartAndEnd().IsEmpty();
	// Depth of the collapsed node whose descendants are being skipped. A node is pushed after the
	// loop below has emptied the stack, so it holds one entry at most.
	TArray<int32> ClosedDepths;
	for (int32 Index = 0; Index < Nodes.Num(); ++Index)
	{
		const FVornicSceneUITreeNode& Node = Nodes[Index];
		bool bInsideClosed = false;
		while (!ClosedDepths.IsEmpty())
		{
			// A deeper node lies inside the collapsed branch. After a closed node of depth 1, a
			// node of depth 2 is skipped, and the next node of depth 1 or 0 ends the branch and is
			// drawn.
			if (Node.Depth > ClosedDepths.Last())
			{
				bInsideClosed = true;
				break;
			}
			ClosedDepths.Pop();
		}
		if (bInsideClosed || !NodeMatchesQuery(Index))
		{
			continue;
		}
		const bool bOpen = bQuerying || ExpandedIds.Contains(IdKey(Node.Id));
		if (Node.bHasChildren && !bOpen)
		{
			ClosedDepths.Push(Node.Depth);
		}
		AddTo(TreeHost, NewRow(Node, bOpen, SelectedIds.Contains(IdKey(Node.Id))), HAlign_Fill, VAlign_Fill, FMargin(0.f, 1.f, 0.f, 1.f));
		// Keeps the id as the node spells it, not the lowercase key.
		DrawnIds.Add(Node.Id);
	}
	if (EmptyText)
	{
		// Appears for a query without matches and equally for an empty tree. It lets the pointer
		// through to the scroll box.
		EmptyText->SetVisibility(DrawnIds.IsEmpty() ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}

// Builds one row as three stacked layers: background, click button, then content. The content must
// let clicks through to the button below it, apart from the expander, which handles its own.
UWidget* UVornicSceneUISearchPanel::NewRow(const FVornicSceneUITreeNode& Node, bool bOpen, bool bSelected)
{
	UOverlay* Row = NewWidget<UOverlay>();
	const FLinearColor Fill = bSelected ? FVornicNewPortalStyle::AccentA(0.16f) : FLinearColor::Transparent;
	const FLinearColor Outline = bSelected ? FVornicNewPortalStyle::AccentA(0.5f) : FLinearColor::Transparent;
	UBorder* Background = NewRoundedBorder(Fill, 9.f, Outline, 1.f);
	Background->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Row, Background);
	UButton* Click = NewWidget<UButton>();
	StyleButton(Click, FLinearColor::Transparent, 9.f);
	// Copied because Node refers into Nodes, which SetTree can replace while the row's callbacks
	// still exist.
	const FString Id = Node.Id;
	TWeakObjectPtr<UVornicSceneUISearchPanel> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, Click, [WeakThis, Id]() {
		// The proxy may outlive the panel's validity, so the pointer is checked at the time of the
		// click.
		if (WeakThis.IsValid())
		{
			WeakThis->ClickRow(Id);
		}
	});
	AddTo(Row, Click);

	UHorizontalBox* Content = NewWidget<UHorizontalBox>();
	// Makes the container itself transparent to clicks but leaves its children testable. With
	// HitTestInvisible the expander could not be clicked either.
	Content->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	if (Node.Depth >= 1)
	{
		USpacer* Indent = NewWidget<USpacer>();
		// Indents 16 units per level, so a node at depth 3 starts 48 units in.
		Indent->SetSize(FVector2D(Node.Depth * 16.0, 1.0));
		AddTo(Content, Indent, HAlign_Fill, VAlign_Center);
	}
	if (Node.bHasChildren)
	{
		if (UVornicNewPortalIconButton* Expander = CreateWidget<UVornicNewPortalIconButton>(this))
		{
			Expander->Configure(TEXT("chevron-right"), EVornicNewPortalIconButtonVariant::Ghost, 22.f, 12.f, FString());
			// The right-pointing chevron is turned by 90 degrees for an open node.
			Expander->SetIconAngle(bOpen ? 90.f : 0.f);
			Expander->OnClicked.AddWeakLambda(this, [this, Id]() { ClickExpander(Id); });
			AddTo(Content, Expander, HAlign_Fill, VAlign_Center);
		}
	}
	else
	{
		// Leaves have no expander and get a narrow gap in its place.
		USpacer* Gap = NewWidget<USpacer>();
		Gap->SetSize(FVector2D(4.0, 1.0));
		AddTo(Content, Gap, HAlign_Fill, VAlign_Center);
	}
	UVornicNewPortalGlyphIcon* Icon = NewIcon(Node.bHasChildren ? TEXT("layers") : TEXT("box"), 15.f,
		Node.bHasChildren ? FVornicNewPortalStyle::Text5() : FVornicNewPortalStyle::Accent());
	Icon->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Content, Icon, HAlign_Fill, VAlign_Center, FMargin(4.f, 0.f, 8.f, 0.f));
	UTextBlock* Label = NewText(Node.Name, 13.f, FVornicNewPortalStyle::Text1(), Node.bHasChildren ? TEXT("Bold") : TEXT("Regular"));
	Label->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Content, Label, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (bSelected)
	{
		UVornicNewPortalGlyphIcon* Check = NewIcon(TEXT("check"), 16.f, FVornicNewPortalStyle::Accent());
		Check->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Content, Check, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
	}
	AddTo(Row, Content);
	return Row;
}

// Builds the selection passed to listeners. Ids found in Nodes come out in the node's own
// spelling; the leftover ones come out lowercase, as the set stores them.
TArray<FString> UVornicSceneUISearchPanel::SelectedList() const
{
	// In row order first, then any id the rows no longer have, in set order.
	TArray<FString> Out;
	TSet<FString> Listed;
	for (const FVornicSceneUITreeNode& Node : Nodes)
	{
		const FString Key = VornicSceneUISearchPanelParts::IdKey(Node.Id);
		// Listed keeps two nodes whose ids share a key from being reported twice.
		if (SelectedIds.Contains(Key) && !Listed.Contains(Key))
		{
			Listed.Add(Key);
			Out.Add(Node.Id);
		}
	}
	for (const FString& Id : SelectedIds)
	{
		if (!Listed.Contains(Id))
		{
			Out.Add(Id);
		}
	}
	return Out;
}

// Toggles one row and leaves the others selected, so plain clicks build up a multiple selection.
// The broadcast comes last, when rows and footer already show the new state.
void UVornicSceneUISearchPanel::ClickRow(const FString& Id)
{
	const FString Key = VornicSceneUISearchPanelParts::IdKey(Id);
	if (SelectedIds.Contains(Key))
	{
		SelectedIds.Remove(Key);
	}
	else
	{
		SelectedIds.Add(Key);
	}
	RebuildTree();
	UpdateFooter();
	OnSelectionChanged.Broadcast(SelectedList());
}

// Toggles the stored expansion of a node. The selection is unaffected, so the footer needs no
// update and nothing is broadcast.
void UVornicSceneUISearchPanel::ClickExpander(const FString& Id)
{
	const FString Key = VornicSceneUISearchPanelParts::IdKey(Id);
	if (ExpandedIds.Contains(Key))
	{
		ExpandedIds.Remove(Key);
	}
	else
	{
		ExpandedIds.Add(Key);
	}
	RebuildTree();
}

// Typing alone does not filter the tree; the query changes on Enter or through the search button.
void UVornicSceneUISearchPanel::HandleSearchChanged(const FText& Text)
{
	if (ClearButton)
	{
		ClearButton->SetVisibility(Text.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

void UVornicSceneUISearchPanel::HandleSearchCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	// The field also commits when it loses focus. Ignoring that keeps a click on the search button
	// from applying the query twice.
	if (CommitType != ETextCommit::OnEnter)
	{
		return;
	}
	// Stored and broadcast untrimmed; the filter trims it on each use.
	Query = Text.ToString();
	RebuildTree();
	OnSearchCommitted.Broadcast(Query);
}

// The search button's path to the same result as Enter, reading the text straight from the field.
void UVornicSceneUISearchPanel::ApplyFieldQuery()
{
	Query = SearchField ? SearchField->GetText().ToString() : FString();
	RebuildTree();
	OnSearchCommitted.Broadcast(Query);
}

void UVornicSceneUISearchPanel::ClearQuery()
{
	// Query is emptied directly, since setting the field's text does not apply a query. Listeners
	// then receive the empty string as the sign that the search ended.
	Query.Empty();
	if (SearchField)
	{
		SearchField->SetText(FText::GetEmpty());
	}
	RebuildTree();
	OnSearchCommitted.Broadcast(Query);
}

// Deselects everything, including ids that have no row, and broadcasts an empty list even if
// nothing was selected.
void UVornicSceneUISearchPanel::ClearSelection()
{
	SelectedIds.Reset();
	RebuildTree();
	UpdateFooter();
	OnSelectionChanged.Broadcast(TArray<FString>());
}

// Counts the stored ids, not the visible rows, so selected nodes hidden by a query or a collapsed
// parent are included. Three ids read "Selected Objects : 3" with the English text.
void UVornicSceneUISearchPanel::UpdateFooter()
{
	if (SelectedCountText)
	{
		SelectedCountText->SetText(FText::FromString(
			FString::Printf(TEXT("%s : %d"), *VornicNewPortalLoc(TEXT("SelectedObjects"), TEXT("Selected Objects")), SelectedIds.Num())));
	}
}

// Switches an action button to its active or inactive look. ActionButtons is filled while the
// content is built, so a call before that, or with an unknown name, is dropped and not remembered.
void UVornicSceneUISearchPanel::SetActionActive(const FName& Action, bool bActive)
{
	UVornicNewPortalIconButton* const* Button = ActionButtons.Find(Action);
	if (!Button || !*Button)
	{
		return;
	}
	FName Glyph;
	FString Tooltip;
	// Configure runs again with the same variant and sizes as in BuildPanelContent. Change them in
	// both places, or a button changes size the first time its state is set.
	ActionFace(Action, bActive, Glyph, Tooltip);
	(*Button)->Configure(Glyph, EVornicNewPortalIconButtonVariant::Outlined, 40.f, 18.f, Tooltip);
	(*Button)->SetActive(bActive);
}
