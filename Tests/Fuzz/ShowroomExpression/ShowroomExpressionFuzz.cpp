// One text through the showroom's expression evaluator: evaluated against a few variables (a
// fault in the text is the evaluator's own exception, nothing else), and its names replaced.
#include "MathExpr.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using MathExprNameSpace::MathExpr;
using MathExprNameSpace::MathExprException;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const std::string Text(reinterpret_cast<const char*>(Data), Size);
	MathExpr Engine;
	MathExpr::VariableMap Variables;
	MathExpr::Value Number;
	Number.kind = MathExpr::Value::kNumber;
	Number.number = 4;
	Variables["x"] = Number;
	MathExpr::Value Name;
	Name.kind = MathExpr::Value::kText;
	Name.text = "ada";
	Variables["name"] = Name;
	try
	{
		MathExpr::Value Result = Engine.eval(Text.c_str(), &Variables);
		Result.toNumber();
		Result.toString();
	}
	catch (const MathExprException&)
	{
	}
	try
	{
		Engine.ReplaceVariables(Text.c_str(), {{"x", "10"}, {"name", "'bob'"}});
	}
	catch (const MathExprException&)
	{
	}
	return 0;
}
