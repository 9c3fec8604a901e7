// Results delivered from one thread to another: a TPromise sets the value, its TFuture (or the
// TSharedFutures made from it) read it, waiting when it is not there yet.
#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"

#include <chrono>
#include <concepts>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace UE::Core::Private
{
	// Completion flag, waiting and the callbacks run once the result is there.
	class FFutureStateBase
	{
	public:
		FFutureStateBase() = default;
		explicit FFutureStateBase(TUniqueFunction<void()>&& InCompletionCallback)
			: CompletionCallback(std::move(InCompletionCallback))
		{
		}

		bool IsComplete() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return bComplete;
		}

		void Wait() const
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			Condition.wait(Lock, [this] { return bComplete; });
		}

		bool WaitFor(double Seconds) const
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			if (Seconds <= 0.0)
			{
				return bComplete;
			}
			return Condition.wait_for(Lock, std::chrono::duration<double>(Seconds), [this] { return bComplete; });
		}

		// Runs Continuation once the result is there: now, on this thread, when it already is.
		void SetContinuation(TUniqueFunction<void()>&& InContinuation)
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				if (!bComplete)
				{
					Continuation = std::move(InContinuation);
					return;
				}
			}
			InContinuation();
		}

	protected:
		// Stores the result under the lock (Store returns false when a result was already set).
		template <typename StoreFunc>
		bool Complete(StoreFunc&& Store)
		{
			TUniqueFunction<void()> LocalContinuation;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				if (bComplete)
				{
					return false;
				}
				Store();
				bComplete = true;
				LocalContinuation = std::move(Continuation);
			}
			Condition.notify_all();
			if (CompletionCallback)
			{
				CompletionCallback();
			}
			if (LocalContinuation)
			{
				LocalContinuation();
			}
			return true;
		}

		mutable std::mutex Mutex;
		mutable std::condition_variable Condition;
		bool bComplete = false;
		TUniqueFunction<void()> CompletionCallback;
		TUniqueFunction<void()> Continuation;
	};

	template <typename ResultType>
	class TFutureState : public FFutureStateBase
	{
	public:
		using FFutureStateBase::FFutureStateBase;

		template <typename... ArgTypes>
		bool EmplaceResult(ArgTypes&&... Args)
		{
			return Complete([&] { Result.emplace(std::forward<ArgTypes>(Args)...); });
		}

		// Valid once complete; the value is never changed afterwards.
		ResultType& GetResult()
		{
			Wait();
			return *Result;
		}

	private:
		std::optional<ResultType> Result;
	};

	template <>
	class TFutureState<void> : public FFutureStateBase
	{
	public:
		using FFutureStateBase::FFutureStateBase;
		bool EmplaceResult() { return Complete([] {}); }
		void GetResult() { Wait(); }
	};

	template <typename T>
	concept CTimespanLike = requires(const T& Span) { { Span.GetTotalSeconds() } -> std::convertible_to<double>; };
}

template <typename ResultType>
class TFuture;
template <typename ResultType>
class TSharedFuture;
template <typename ResultType>
class TPromise;

// Common part of TFuture and TSharedFuture.
template <typename ResultType>
class TFutureBase
{
public:
	using FStateType = UE::Core::Private::TFutureState<ResultType>;

	bool IsReady() const { return State && State->IsComplete(); }
	bool IsValid() const { return State != nullptr; }
	// Waits until the result is there.
	void Wait() const
	{
		if (State)
		{
			State->Wait();
		}
	}
	// Waits up to a time span (FTimespan); true when the result is there.
	template <UE::Core::Private::CTimespanLike SpanType>
	bool WaitFor(const SpanType& Duration) const
	{
		return State && State->WaitFor(Duration.GetTotalSeconds());
	}

protected:
	TFutureBase() = default;
	explicit TFutureBase(std::shared_ptr<FStateType> InState) : State(std::move(InState)) {}

	std::shared_ptr<FStateType> State;
};

template <typename ResultType>
class TFuture : public TFutureBase<ResultType>
{
	using Super = TFutureBase<ResultType>;

public:
	TFuture() = default;
	explicit TFuture(std::shared_ptr<typename Super::FStateType> InState) : Super(std::move(InState)) {}
	TFuture(TFuture&&) = default;
	TFuture& operator=(TFuture&&) = default;
	TFuture(const TFuture&) = delete;
	TFuture& operator=(const TFuture&) = delete;

	// Waits for the result and returns it; the future keeps it.
	const ResultType& Get() const
	{
		check(this->State);
		return this->State->GetResult();
	}

	// Waits for the result and moves it out; the future is invalid afterwards.
	ResultType Consume()
	{
		check(this->State);
		ResultType Value = std::move(this->State->GetResult());
		this->State.reset();
		return Value;
	}

	void Reset() { this->State.reset(); }

	TSharedFuture<ResultType> Share() { return TSharedFuture<ResultType>(std::move(this->State)); }

	// Calls Continuation(TFuture<ResultType>) once the result is there, on the thread that sets it
	// (or now when it is there already). This future becomes invalid; the returned one holds the
	// continuation's result.
	template <typename FuncType>
	auto Then(FuncType&& Continuation) -> TFuture<std::invoke_result_t<FuncType, TFuture<ResultType>>>
	{
		using NextType = std::invoke_result_t<FuncType, TFuture<ResultType>>;
		auto NextPromise = std::make_shared<TPromise<NextType>>();
		TFuture<NextType> NextFuture = NextPromise->GetFuture();
		auto OwnState = std::move(this->State);
		if (!OwnState)
		{
			return NextFuture;
		}
		auto* RawState = OwnState.get();
		RawState->SetContinuation(
			[NextPromise, Func = std::forward<FuncType>(Continuation), OwnState]() mutable
			{
				if constexpr (std::is_void_v<NextType>)
				{
					Func(TFuture<ResultType>(OwnState));
					NextPromise->SetValue();
				}
				else
				{
					NextPromise->SetValue(Func(TFuture<ResultType>(OwnState)));
				}
			});
		return NextFuture;
	}

	// Like Then, but the continuation receives the value itself.
	template <typename FuncType>
	auto Next(FuncType&& Continuation)
	{
		return Then([Func = std::forward<FuncType>(Continuation)](TFuture<ResultType> Self) mutable
			{
				if constexpr (std::is_void_v<ResultType>)
				{
					Self.Get();
					return Func();
				}
				else
				{
					return Func(Self.Consume());
				}
			});
	}
};

template <>
class TFuture<void> : public TFutureBase<void>
{
	using Super = TFutureBase<void>;

public:
	TFuture() = default;
	explicit TFuture(std::shared_ptr<Super::FStateType> InState) : Super(std::move(InState)) {}
	TFuture(TFuture&&) = default;
	TFuture& operator=(TFuture&&) = default;
	TFuture(const TFuture&) = delete;
	TFuture& operator=(const TFuture&) = delete;

	void Get() const
	{
		check(this->State);
		this->State->GetResult();
	}
	void Consume()
	{
		Get();
		State.reset();
	}
	void Reset() { State.reset(); }
	TSharedFuture<void> Share();

	template <typename FuncType>
	auto Then(FuncType&& Continuation) -> TFuture<std::invoke_result_t<FuncType, TFuture<void>>>;

	template <typename FuncType>
	auto Next(FuncType&& Continuation)
	{
		return Then([Func = std::forward<FuncType>(Continuation)](TFuture<void> Self) mutable
			{
				Self.Get();
				return Func();
			});
	}
};

// A future that can be copied; every copy reads the same result.
template <typename ResultType>
class TSharedFuture : public TFutureBase<ResultType>
{
	using Super = TFutureBase<ResultType>;

public:
	TSharedFuture() = default;
	explicit TSharedFuture(std::shared_ptr<typename Super::FStateType> InState) : Super(std::move(InState)) {}
	TSharedFuture(TFuture<ResultType>&& Future) : TSharedFuture(Future.Share()) {}

	decltype(auto) Get() const
	{
		check(this->State);
		if constexpr (std::is_void_v<ResultType>)
		{
			this->State->GetResult();
		}
		else
		{
			return static_cast<const ResultType&>(this->State->GetResult());
		}
	}

	void Reset() { this->State.reset(); }
};

inline TSharedFuture<void> TFuture<void>::Share()
{
	return TSharedFuture<void>(std::move(State));
}

// Sets the result that its future delivers. Move-only; the future can be taken once.
template <typename ResultType>
class TPromise
{
	using FStateType = UE::Core::Private::TFutureState<ResultType>;
	struct FNoValue {};
	using FValueParam = std::conditional_t<std::is_void_v<ResultType>, FNoValue, ResultType>;

public:
	TPromise() : State(std::make_shared<FStateType>()) {}
	// CompletionCallback runs on the setting thread right after the value is set.
	explicit TPromise(TUniqueFunction<void()>&& CompletionCallback)
		: State(std::make_shared<FStateType>(std::move(CompletionCallback)))
	{
	}
	TPromise(TPromise&&) = default;
	TPromise& operator=(TPromise&&) = default;
	TPromise(const TPromise&) = delete;
	TPromise& operator=(const TPromise&) = delete;

	// The future of this promise; an invalid future when it was taken before.
	TFuture<ResultType> GetFuture()
	{
		if (!State || bFutureRetrieved)
		{
			return TFuture<ResultType>();
		}
		bFutureRetrieved = true;
		return TFuture<ResultType>(State);
	}

	// Setting a result a second time has no effect.
	void SetValue(const FValueParam& Result)
		requires(!std::is_void_v<ResultType>)
	{
		EmplaceValue(Result);
	}
	void SetValue(FValueParam&& Result)
		requires(!std::is_void_v<ResultType>)
	{
		EmplaceValue(std::move(Result));
	}
	void SetValue()
		requires(std::is_void_v<ResultType>)
	{
		EmplaceValue();
	}

	template <typename... ArgTypes>
	void EmplaceValue(ArgTypes&&... Args)
	{
		// A local reference keeps the state alive while waiters are woken: a woken thread may
		// destroy this promise (and its reference) at once.
		if (std::shared_ptr<FStateType> Keep = State)
		{
			Keep->EmplaceResult(std::forward<ArgTypes>(Args)...);
		}
	}

	bool IsSet() const { return State && State->IsComplete(); }

private:
	std::shared_ptr<FStateType> State;
	bool bFutureRetrieved = false;
};

template <typename FuncType>
auto TFuture<void>::Then(FuncType&& Continuation) -> TFuture<std::invoke_result_t<FuncType, TFuture<void>>>
{
	using NextType = std::invoke_result_t<FuncType, TFuture<void>>;
	auto NextPromise = std::make_shared<TPromise<NextType>>();
	TFuture<NextType> NextFuture = NextPromise->GetFuture();
	auto OwnState = std::move(State);
	if (!OwnState)
	{
		return NextFuture;
	}
	auto* RawState = OwnState.get();
	RawState->SetContinuation(
		[NextPromise, Func = std::forward<FuncType>(Continuation), OwnState]() mutable
		{
			if constexpr (std::is_void_v<NextType>)
			{
				Func(TFuture<void>(OwnState));
				NextPromise->SetValue();
			}
			else
			{
				NextPromise->SetValue(Func(TFuture<void>(OwnState)));
			}
		});
	return NextFuture;
}

// A future that is ready at once with Value.
template <typename ResultType>
TFuture<std::decay_t<ResultType>> MakeFulfilledPromise(ResultType&& Value)
{
	TPromise<std::decay_t<ResultType>> Promise;
	Promise.SetValue(std::forward<ResultType>(Value));
	return Promise.GetFuture();
}
