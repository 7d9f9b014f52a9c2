// Placeholder until the code-page conversion lands.
