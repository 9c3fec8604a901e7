#include "SceneNodes/VornicSocketNode.h"

#include "Engine/StaticMeshSocket.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"

namespace
{
	// The process-wide number of the next finalised socket (the engine shows it as the name's
	// suffix, one less).
	int32 NextSocketNumber = 1;
}

FString AVornicSocketNode::MakeSocketText(const FString& Type, const FString& InPolarity, double Angle)
{
	FString Trimmed = Type.TrimStartAndEnd();
	if (Trimmed.IsEmpty())
	{
		Trimmed = TEXT("Default");
	}
	// After escaping the type holds no "_", "+" or "-": the first "_" of the name ends the match
	// name, whose last character is the polarity.
	FString Escaped;
	for (const TCHAR Char : Trimmed)
	{
		switch (Char)
		{
		case TEXT('-'): Escaped += TEXT("~2D"); break;
		case TEXT('_'): Escaped += TEXT("~5F"); break;
		case TEXT('~'): Escaped += TEXT("~7E"); break;
		case TEXT('+'): Escaped += TEXT("~2B"); break;
		default: Escaped.AppendChar(Char); break;
		}
	}
	const double Truncated = FMath::IsFinite(Angle) ? FMath::Clamp(Angle, -2147483647.0, 2147483647.0) : 0.0;
	return FString::Printf(TEXT("%s%s_RX%d"), *Escaped, *InPolarity, int32(Truncated));
}

void AVornicSocketNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	InternalSocket = NewObject<UStaticMeshSocket>(this);
	SocketName = FName(*MakeSocketText(SocketType, Polarity, SnapAngle), NextSocketNumber++);
	InternalSocket->SocketName = SocketName;
	const FTransform Placement = VornicToUE(GetNodeLocalTransform(), true);
	InternalSocket->RelativeLocation = Placement.GetTranslation();
	InternalSocket->RelativeRotation = Placement.Rotator();
	if (IsValid(InternalSocket) && !bSocketEnabled)
	{
		bSocketEnabled = true;
		if (AVornicTransformNode* Owner = GetParentNode())
		{
			Owner->AddSocket(this);
		}
	}
}

void AVornicSocketNode::SetSocketEnabled(bool bInEnabled)
{
	if (IsValid(InternalSocket) && bInEnabled != bSocketEnabled)
	{
		bSocketEnabled = bInEnabled;
		if (AVornicTransformNode* Owner = GetParentNode())
		{
			if (bInEnabled)
			{
				Owner->AddSocket(this);
			}
			else
			{
				Owner->RemoveSocket(this);
			}
		}
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicFlag(TEXT("sock"), this);
	}
}

void AVornicSocketNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	AVornicTransformNode* Owner = GetParentNode();
	Super::EndPlay(EndPlayReason);
	if (Owner)
	{
		Owner->RemoveSocket(this);
	}
}

AVornicTransformNode* AVornicSocketNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicSocketNode>() : nullptr;
}

void AVornicSocketNode::CopySocketDataTo(AVornicTransformNode* Copy) const
{
	if (AVornicSocketNode* Socket = Cast<AVornicSocketNode>(Copy))
	{
		Socket->SocketName = SocketName;
		Socket->SocketType = SocketType;
		Socket->Polarity = Polarity;
		Socket->SnapAngle = SnapAngle;
	}
}

AVornicTransformNode* AVornicSocketNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	CopySocketDataTo(Copy);
	return Copy;
}

AVornicTransformNode* AVornicSocketNode::InstanceNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::InstanceNode(bCopyActions);
	CopySocketDataTo(Copy);
	return Copy;
}
