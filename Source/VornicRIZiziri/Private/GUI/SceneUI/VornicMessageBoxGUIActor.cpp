#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"

#include "SceneNodes/VornicTransformNode.h"

AVornicMessageBoxGUIActor::AVornicMessageBoxGUIActor()
{
	bReplicates = true;
}

AVornicTransformNode* AVornicMessageBoxGUIActor::GetMessageBoxOwner() const
{
	return OwnerNode.Get();
}

void AVornicMessageBoxGUIActor::SetMessageBoxOwner(AVornicTransformNode* Node)
{
	OwnerNode = Node;
	if (IsValid(Node))
	{
		SetActorLocation(Node->GetActorLocation());
	}
}

void AVornicMessageBoxGUIActor::Clients_ShowMessageBox_Implementation(bool bShow)
{
	ShowMessageBox(bShow);
}

void AVornicMessageBoxGUIActor::OnRep_MessageBoxProperties()
{
	ShowMessageBox(RepProperties.bShow);
}
