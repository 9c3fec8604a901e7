/*
 * Evaluates graph operators on typed operand records and passes the result on according to how the
 * output port gets its value. The passes run in stages: the dynamicity pass classifies the output
 * from its inputs, and the later passes act on that class. A static result is stored once, a live
 * one is announced and then recomputed through input delegates, and a dynamic one is computed on
 * request for an execution context. The subclasses supply the calculation in EvaluateOutput, where
 * a null record means no result. The legacy kinds also start an execution run when their boolean
 * result changes.
 */
#include "EventsSystems/Dynamic/VornicDynamicOperators.h"

namespace
{
	// Element I of the list as a record of the operand type; null when missing, empty or of
	// another type (an operand is never read as another type).
	template <typename T>
	const T* Operand(const TArray<FVornicDynamicDataPtr>& Inputs, int32 Index, EDynamicPortDataType Type)
	{
		return Inputs.IsValidIndex(Index) ? DynamicDataAs<T>(Inputs[Index], Type) : nullptr;
	}

	// Applies Function to the first two operands and wraps the result in a new ResultType record.
	// Both operands must be present and of the given type, otherwise the result is null and
	// Function is not called. Elements past the second are ignored.
	template <typename T, typename ResultType, typename FunctionType>
	FVornicDynamicDataPtr Binary(const TArray<FVornicDynamicDataPtr>& Inputs, EDynamicPortDataType Type, FunctionType&& Function)
	{
		const T* A = Operand<T>(Inputs, 0, Type);
		const T* B = Operand<T>(Inputs, 1, Type);
		if (Inputs.Num() < 2 || !A || !B)
		{
			return nullptr;
		}
		return MakeDynamicData<ResultType>(Function(A->Value, B->Value));
	}

	FVornicDynamicDataPtr And(const TArray<FVornicDynamicDataPtr>& Inputs)
	{
		return Binary<FBooleanData, FBooleanData>(Inputs, EDynamicPortDataType::eBoolean, [](bool A, bool B) { return A && B; });
	}

	// Both operands are checked before the lambda runs, so there is no short cut on a missing one:
	// true OR null gives null, not true.
	FVornicDynamicDataPtr Or(const TArray<FVornicDynamicDataPtr>& Inputs)
	{
		return Binary<FBooleanData, FBooleanData>(Inputs, EDynamicPortDataType::eBoolean, [](bool A, bool B) { return A || B; });
	}
}

// Operator base ----------------------------------------------------------------------------------

void UVornicDynamicOperator::DynamicityPass()
{
	// This check comes before the base pass, so a repeated call, or one that re-enters while the
	// pass is running, leaves the ports as they are.
	if (bDynamicityPassDone || bDynamicityPassRunning)
	{
		return;
	}
	Super::DynamicityPass();
	// Static is the starting value for the search below, and it is also the result for an operator
	// with no inputs.
	EPortDynamicity Result = EPortDynamicity::Static;
	// A single input hands its dynamicity straight to the result, without the comparison with
	// Static that several inputs go through.
	if (InputPorts.Num() == 1)
	{
		Result = InputPorts[0] ? InputPorts[0]->Dynamicity : EPortDynamicity::Invalid;
	}
	else
	{
		for (const FVornicDynamicInputPortPtr& Input : InputPorts)
		{
			const EPortDynamicity Each = Input ? Input->Dynamicity : EPortDynamicity::Invalid;
			// The lowest enum value among the inputs wins, so the numeric order of EPortDynamicity
			// matters here. Reordering the enum would change how mixed inputs are classified.
			Result = int8(Each) < int8(Result) ? Each : Result;
		}
	}
	for (const FVornicDynamicOutputPortPtr& Output : OutputPorts)
	{
		if (Output)
		{
			// Ports that carry no result are marked Static whatever the inputs are, so Static
			// alone does not show that a port holds a computed value.
			Output->Dynamicity = IsResultPort(*Output) ? Result : EPortDynamicity::Static;
		}
	}
}

void UVornicDynamicOperator::StaticPass()
{
	if (bStaticPassDone || bStaticPassRunning)
	{
		return;
	}
	Super::StaticPass();
	const TArray<FVornicDynamicDataPtr> Inputs = CurrentInputValues();
	for (const FVornicDynamicOutputPortPtr& Output : OutputPorts)
	{
		// The IsResultPort test is needed beside the Static test, because the dynamicity pass
		// marks the other ports Static too and they would otherwise receive the result as data.
		if (Output && IsResultPort(*Output) && Output->Dynamicity == EPortDynamicity::Static)
		{
			Output->Data = EvaluateOutput(Inputs);
		}
	}
}

void UVornicDynamicOperator::PreLivePass()
{
	Super::PreLivePass();
	const FVornicDynamicOutputPort* Output = GetOutputPort(OutputPortIndex);
	// Static and dynamic results need no change notices, so the inputs are subscribed to for a
	// live result only.
	if (!Output || Output->Dynamicity != EPortDynamicity::Live)
	{
		return;
	}
	for (const FVornicDynamicInputPortPtr& Input : InputPorts)
	{
		if (Input)
		{
			// The bindings go on each input that exists, not just the live ones. The two delegates
			// form a pair: the first warns that a change is coming, the second says the new value
			// can be read.
			Input->PreDataChangedDelegate.AddUObject(this, &UVornicDynamicOperator::OnPreInputChanged);
			Input->DataChangedDelegate.AddUObject(this, &UVornicDynamicOperator::OnInputChanged);
		}
	}
}

// Lets the live pass through once and reports whether there is live work to do. The pass counts as
// done even when the output is not live.
bool UVornicDynamicOperator::BeginLivePass()
{
	if (bLivePassDone)
	{
		return false;
	}
	// The flag is set before the caller resolves its inputs, so a call that comes back to this
	// node during that work ends at the check above.
	bLivePassDone = true;
	const FVornicDynamicOutputPort* Output = GetOutputPort(OutputPortIndex);
	return Output && Output->Dynamicity == EPortDynamicity::Live;
}

void UVornicDynamicOperator::LivePass()
{
	if (BeginLivePass())
	{
		AnnounceResult(EvaluateOutput(LiveInputValues()));
	}
}

void UVornicDynamicOperator::OnPreInputChanged(const FVornicDynamicDataPtr& /*Value*/)
{
	if (FVornicDynamicOutputPort* Output = GetOutputPort(OutputPortIndex))
	{
		// The new result cannot be computed before the input has changed, so null is passed on as
		// an advance notice. AnnounceResult sends the real value afterwards.
		Output->OnPreDataChanged(nullptr);
	}
}

void UVornicDynamicOperator::OnInputChanged()
{
	// By now the input ports hold their new data, so the stored values are read and nothing is
	// resolved upstream.
	AnnounceResult(EvaluateOutput(CurrentInputValues()));
}

// Computes the result for one execution context and returns it without storing it on the port, so
// different runs can get different values. Requests for another port, or for a result that is not
// dynamic, give null.
FVornicDynamicDataPtr UVornicDynamicOperator::ResolveOutputPortDynamicData(int32 PortIndex, const FVornicExecutionContextPtr& Context)
{
	const FVornicDynamicOutputPort* Output = GetOutputPort(OutputPortIndex);
	if (PortIndex != OutputPortIndex || !Output || Output->Dynamicity != EPortDynamicity::Dynamic)
	{
		return nullptr;
	}
	TArray<FVornicDynamicDataPtr> Inputs;
	Inputs.Reserve(InputPorts.Num());
	for (int32 Index = 0; Index < InputPorts.Num(); ++Index)
	{
		const FVornicDynamicInputPort* Input = GetInputPort(Index);
		const EPortDynamicity Dynamicity = Input ? Input->Dynamicity : EPortDynamicity::Invalid;
		if (Dynamicity == EPortDynamicity::Dynamic)
		{
			Inputs.Add(GetInputPortDynamicData(Index, Context));
		}
		else if (Dynamicity == EPortDynamicity::Live || Dynamicity == EPortDynamicity::Static)
		{
			// Live and static inputs do not depend on the run, so their stored data is used even
			// though the result as a whole is dynamic.
			Inputs.Add(Input->Data);
		}
		else
		{
			// A null holds the place of an unusable input, so that later operands keep their
			// index.
			Inputs.Add(nullptr);
		}
	}
	return EvaluateOutput(Inputs);
}

TArray<FVornicDynamicDataPtr> UVornicDynamicOperator::CurrentInputValues() const
{
	TArray<FVornicDynamicDataPtr> Values;
	Values.Reserve(InputPorts.Num());
	for (const FVornicDynamicInputPortPtr& Input : InputPorts)
	{
		Values.Add(Input ? Input->Data : nullptr);
	}
	return Values;
}

// Gathers the operands for the first live evaluation. Live inputs are resolved through the graph
// here instead of read from the port; later changes go through CurrentInputValues.
TArray<FVornicDynamicDataPtr> UVornicDynamicOperator::LiveInputValues()
{
	TArray<FVornicDynamicDataPtr> Values;
	Values.Reserve(InputPorts.Num());
	for (int32 Index = 0; Index < InputPorts.Num(); ++Index)
	{
		const FVornicDynamicInputPort* Input = GetInputPort(Index);
		const EPortDynamicity Dynamicity = Input ? Input->Dynamicity : EPortDynamicity::Invalid;
		if (Dynamicity == EPortDynamicity::Live)
		{
			Values.Add(ResolveInputPortLiveData(Index));
		}
		else if (Dynamicity == EPortDynamicity::Static)
		{
			Values.Add(Input->Data);
		}
		else
		{
			Values.Add(nullptr);
		}
	}
	return Values;
}

void UVornicDynamicOperator::AnnounceResult(const FVornicDynamicDataPtr& Value)
{
	if (FVornicDynamicOutputPort* Output = GetOutputPort(OutputPortIndex))
	{
		// The value is handed over first and the change notice follows, so listeners to the second
		// call are told only after the port has been given the new value. A null Value is
		// announced as well.
		Output->OnPreDataChanged(Value);
		Output->OnDataChanged();
	}
}

// Kinds ------------------------------------------------------------------------------------------

FVornicDynamicDataPtr UVornicDynamicOperatorNot::EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const
{
	const FBooleanData* A = Operand<FBooleanData>(Inputs, 0, EDynamicPortDataType::eBoolean);
	// The conditional covers the whole && expression: a missing output port or a missing or
	// non-boolean operand gives null, which is different from a false result.
	return GetOutputPort(OutputPortIndex) && A ? MakeDynamicData<FBooleanData>(!A->Value) : nullptr;
}

FVornicDynamicDataPtr UVornicDynamicOperatorAnd::EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const
{
	return GetOutputPort(OutputPortIndex) ? And(Inputs) : nullptr;
}

FVornicDynamicDataPtr UVornicDynamicOperatorOr::EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const
{
	return GetOutputPort(OutputPortIndex) ? Or(Inputs) : nullptr;
}

FVornicDynamicDataPtr UVornicDynamicOperatorConcatenateString::EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const
{
	if (!GetOutputPort(OutputPortIndex))
	{
		return nullptr;
	}
	return Binary<FStringData, FStringData>(Inputs, EDynamicPortDataType::eString, [](const FString& A, const FString& B) { return A + B; });
}

FVornicDynamicDataPtr UVornicDynamicOperatorAdd::EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const
{
	if (!GetOutputPort(OutputPortIndex))
	{
		return nullptr;
	}
	// Only eNumber operands are added. An eInteger record does not match the requested type and
	// makes the sum null.
	return Binary<FDoubleData, FDoubleData>(Inputs, EDynamicPortDataType::eNumber, [](double A, double B) { return A + B; });
}

// Legacy operators -------------------------------------------------------------------------------

UVornicDynamicOperatorLegacy::UVornicDynamicOperatorLegacy()
{
	// The result sits on output 2 here; FireEdge uses the ports named by EdgePortIndices to start
	// runs.
	OutputPortIndex = 2;
}

// Leaves execution ports out of the result, so the base passes neither classify them by the inputs
// nor write the boolean into them.
bool UVornicDynamicOperatorLegacy::IsResultPort(const FVornicDynamicOutputPort& Port) const
{
	return Port.Type != EDynamicPortDataType::eExecution;
}

void UVornicDynamicOperatorLegacy::DynamicityPass()
{
	Super::DynamicityPass();
}

void UVornicDynamicOperatorLegacy::StaticPass()
{
	// The same check as in the base pass is repeated here, because a return inside Super would not
	// stop the lines after it.
	if (bStaticPassDone || bStaticPassRunning)
	{
		return;
	}
	Super::StaticPass();
	const FVornicDynamicOutputPort* Output = GetOutputPort(OutputPortIndex);
	// Takes over a static result as the current value without firing an edge. The value stays
	// unchanged if the output is not static or holds no boolean.
	if (const FBooleanData* Value = Output && Output->Dynamicity == EPortDynamicity::Static ? DynamicDataAs<FBooleanData>(Output->Data, EDynamicPortDataType::eBoolean) : nullptr)
	{
		bCurrentValue = Value->Value;
	}
}

void UVornicDynamicOperatorLegacy::LivePass()
{
	if (!BeginLivePass())
	{
		return;
	}
	const FVornicDynamicDataPtr Result = EvaluateOutput(LiveInputValues());
	const FBooleanData* Value = DynamicDataAs<FBooleanData>(Result, EDynamicPortDataType::eBoolean);
	// Without a boolean result nothing is announced and no edge fires, so bCurrentValue keeps its
	// earlier value.
	if (!Value)
	{
		return;
	}
	bCurrentValue = Value->Value;
	AnnounceResult(Result);
	// The first live value fires its edge unconditionally, even when it equals the earlier
	// bCurrentValue. Later changes fire only on a difference.
	FireEdge(bCurrentValue);
}

void UVornicDynamicOperatorLegacy::OnInputChanged()
{
	const FVornicDynamicDataPtr Result = EvaluateOutput(CurrentInputValues());
	AnnounceResult(Result);
	const FBooleanData* Value = DynamicDataAs<FBooleanData>(Result, EDynamicPortDataType::eBoolean);
	// Turns a stream of updates into edges: results true, true, false after a current value of
	// false fire the true port once and then the false port once. A null result is announced above
	// but leaves the current value alone.
	if (Value && Value->Value != bCurrentValue)
	{
		// Stored before firing, because the run may change an input and re-enter this method,
		// which must then compare with the new value.
		bCurrentValue = Value->Value;
		FireEdge(bCurrentValue);
	}
}

void UVornicDynamicOperatorLegacy::FireEdge(bool bValue)
{
	// Entry 0 names the port for true and entry 1 the port for false.
	const FVornicDynamicOutputPort* Output = GetOutputPort(EdgePortIndices[bValue ? 0 : 1]);
	if (!Output)
	{
		return;
	}
	// An edge starts a run of its own, so the context is new and does not continue an earlier one.
	// The node's data is added before the broadcast so that the receivers find it there.
	const FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>(this);
	Context->NodeData.Add(NodeGUID, {Output->Data});
	Output->ExecuteDelegate.Broadcast(Context);
}

FVornicDynamicDataPtr UVornicDynamicOperatorAndLegacy::EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const
{
	return GetOutputPort(OutputPortIndex) ? And(Inputs) : nullptr;
}

FVornicDynamicDataPtr UVornicDynamicOperatorOrLegacy::EvaluateOutput(const TArray<FVornicDynamicDataPtr>& Inputs) const
{
	return GetOutputPort(OutputPortIndex) ? Or(Inputs) : nullptr;
}
