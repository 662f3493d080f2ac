// openLargeSuiteList: a suite filled with generated batches, the program started on it and
// every batch listed, for the report benchmarks.
#pragma once

#include <QString>

#include <memory>

class fmQV310;
class ScriptedPlatform;
class TestDatabase;

// The issue screen with the whole generated suite in its list, or null after
// saying why on standard error. pg keeps the PostgreSQL database while the
// caller measures.
fmQV310 *openLargeSuiteList(const QString &kind, double scale, ScriptedPlatform &platform,
                            std::unique_ptr<TestDatabase> &pg);
