#pragma once
// Shared helpers of the contract tests: a loaded library's registrations, and records filled with sample
// values.

#include "platform/soap_runtime/SoapRuntime.h"
#include "platform/soap_runtime/TRemotable.h"
#include "soap/Registration.h"

#include <gtest/gtest.h>

// Runs the load steps before each test and the unload steps after it, as a host's load and release do.
class LoadedLibrary : public ::testing::Test
{
protected:
    void SetUp() override { soap::registerAll(); }
    void TearDown() override { soap::releaseAll(); }
};

const soaprt::TypeDesc &typeOf(const char *module, const char *name);

// Writes every property of the record with a sample value of its kind; nested records go depth levels down.
void fillRecord(soaprt::TRemotable &record, int depth);

QString contractNs(const char *dotted);
