// Operator nodes of the dynamic event graph: one value computed from the input ports, offered on an
// output port. The same evaluation serves a fixed output (computed once in the static pass), a live
// one (recomputed on every input change and pushed downstream) and a per-run one (computed on
// demand for an execution context). The legacy and/or operators also start a run whenever their
// result turns true or false.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "VornicDynamicOperators.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperator : public UVornicDynamicNode
{
	GENERATED_BODY()

public:
	virtual void DynamicityPass() override;
	virtual void StaticPass() override;
	virtual void PreLivePass() override;
	virtual void LivePass() override;
	virtual FVornicDynamicDataPtr ResolveOutputPortDynamicData(int32 PortIndex, const FVornicExecutionContextPtr& Context) override;

	// The result for one value per input port (elements may be empty); the base gives none.
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& /*Inputs*/) const { return nullptr; }

	virtual void OnPreInputChanged(const FVornicDynamicDataPtr& Value);
	virtual void OnInputChanged();

	// The output port that carries the result.
	int32 OutputPortIndex = 0;

protected:
	// Whether an output port takes the result (execution outputs of the legacy kinds do not).
	virtual bool IsResultPort(const FVornicDynamicOutputPort& /*Port*/) const { return true; }
	// The value every input port holds now, in port order.
	TArray<FVornicDynamicDataPtr> CurrentInputValues() const;
	// Live inputs their live value, static inputs their port value, others none.
	TArray<FVornicDynamicDataPtr> LiveInputValues();
	// Marks the live pass done; true the first time when the result port is live.
	bool BeginLivePass();
	// Stores the result on the result port and announces it (pre-change, then change).
	void AnnounceResult(const FVornicDynamicDataPtr& Value);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorNot : public UVornicDynamicOperator
{
	GENERATED_BODY()

public:
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorAnd : public UVornicDynamicOperator
{
	GENERATED_BODY()

public:
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorOr : public UVornicDynamicOperator
{
	GENERATED_BODY()

public:
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorConcatenateString : public UVornicDynamicOperator
{
	GENERATED_BODY()

public:
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorAdd : public UVornicDynamicOperator
{
	GENERATED_BODY()

public:
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const override;
};

// Outputs 0 and 1 fire when the result becomes true and false; output 2 holds the result.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorLegacy : public UVornicDynamicOperator
{
	GENERATED_BODY()

public:
	UVornicDynamicOperatorLegacy();

	virtual void DynamicityPass() override;
	virtual void StaticPass() override;
	virtual void LivePass() override;
	virtual void OnInputChanged() override;

	// The last result seen.
	bool bCurrentValue = false;
	// The output fired when the result becomes true, and when it becomes false.
	int32 EdgePortIndices[2] = {0, 1};

protected:
	virtual bool IsResultPort(const FVornicDynamicOutputPort& Port) const override;
	// Starts a run that carries only this node's entry (the fired output's value).
	void FireEdge(bool bValue);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorAndLegacy : public UVornicDynamicOperatorLegacy
{
	GENERATED_BODY()

public:
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorOrLegacy : public UVornicDynamicOperatorLegacy
{
	GENERATED_BODY()

public:
	virtual FVornicDynamicDataPtr EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const override;
};
