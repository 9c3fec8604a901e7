// A snap point of the scene: a socket node registers itself on its parent node (the socket owner)
// under a generated name that encodes its type, polarity and snap angle, backed by an engine socket
// placed where the socket node sits.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSocketNode.generated.h"

class UStaticMeshSocket;

UCLASS()
class VORNICRIZIZIRI_API AVornicSocketNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	void SetSocketType(FString InType) { SocketType = MoveTemp(InType); }
	void SetPolarity(FString InPolarity) { Polarity = MoveTemp(InPolarity); }
	void SetSnapAngle(double InAngle) { SnapAngle = InAngle; }
	FName GetSocketName() const { return SocketName; }
	const FString& GetSocketType() const { return SocketType; }
	const FString& GetPolarity() const { return Polarity; }
	double GetSnapAngle() const { return SnapAngle; }
	bool IsSocketEnabled() const { return bSocketEnabled; }
	UStaticMeshSocket* GetInternalSocket() const { return InternalSocket; }

	UFUNCTION(BlueprintCallable)
	void SetSocketEnabled(bool bInEnabled);

	// The socket text of a type, polarity and angle: the escaped type ("Default" when empty),
	// the polarity, "_RX" and the angle truncated to an integer.
	static FString MakeSocketText(const FString& Type, const FString& Polarity, double Angle);

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* InstanceNode(bool bCopyActions) override;
	int32 GetEntityType() const override { return 18; }
	bool IsNetEntity() const override { return true; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Socket"); }

private:
	void CopySocketDataTo(AVornicTransformNode* Copy) const;

	FName SocketName;
	FString SocketType = TEXT("Invalid");
	FString Polarity;
	double SnapAngle = 90.0;
	bool bSocketEnabled = false;
	UPROPERTY()
	UStaticMeshSocket* InternalSocket = nullptr;
};
