namespace Varlo { void req_placeholder() {} }
