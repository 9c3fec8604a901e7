#include "VornicAssemblyWatch.h"

#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaManager.h"

TSharedPtr<FVornicSceneNodeQuery> VornicAssemblyWatch::QueryOf(UVornicAssemblySystemsManager* Manager, EKind Kind)
{
	if (!Manager)
	{
		return nullptr;
	}
	switch (Kind)
	{
	case EKind::Disassembled:
		return Manager->GetDisassembledQuery();
	case EKind::CanAssemble:
		return Manager->GetCanAssembleQuery();
	case EKind::CanDisassemble:
		return Manager->GetCanDisassembleQuery();
	default:
		return Manager->GetAssembledQuery();
	}
}

bool VornicAssemblyWatch::ResolveInitialValue(EKind Kind, const AVornicTransformNode* Node, const AVornicEventManager* Events)
{
	// Without assembly data a node counts as assembled (and so can be assembled, not disassembled).
	const bool bDefault = Kind == EKind::Assembled || Kind == EKind::CanAssemble;
	if (!IsValid(Node))
	{
		return bDefault;
	}
	const FString System = Node->GetNodeAttribute(TEXT("SystemID"));
	UVornicLuaManager* Utility = IsValid(Events) ? Events->LuaManager : nullptr;
	if (System.IsEmpty() || !Utility)
	{
		return bDefault;
	}
	const TArray<AVornicTransformNode*> Holders = Utility->FindNodesByName(TEXT("AssemblySystemsData_Internal"));
	const AVornicTransformNode* Holder = Holders.Num() > 0 ? Holders[0] : nullptr;
	if (!IsValid(Holder) || Holder->IsActorBeingDestroyed())
	{
		return bDefault;
	}
	const FString Start = Holder->GetNodeAttributeFromCategory(System, TEXT("StartingState"));
	if (Start.IsEmpty())
	{
		return bDefault;
	}
	const bool bStartsAssembled = Start.Equals(TEXT("Assembled"), ESearchCase::IgnoreCase);
	const bool bStartsDisassembled = Start.Equals(TEXT("Disassembled"), ESearchCase::IgnoreCase);
	switch (Kind)
	{
	case EKind::Assembled:
		return bStartsAssembled;
	case EKind::Disassembled:
		return bStartsDisassembled;
	case EKind::CanAssemble:
		return bStartsAssembled || Node->GetNodeAttributeCategoryNames(TEXT("Next")).Num() == 0;
	case EKind::CanDisassemble:
		return !bStartsDisassembled && Node->GetNodeAttributeCategoryNames(TEXT("Previous")).Num() == 0;
	}
	return bDefault;
}
